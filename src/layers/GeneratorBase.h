// GeneratorBase: what every layer has: up to ten variables, a process-unique id, its type id
// and, for an input layer, the layer whose variable owns it.
#pragma once

#include <string>

#include <array>

#include "layers/LayerTypes.h"
#include "layers/LayerVariable.h"
#include "serial/Serializable.h"

namespace towerloom {

constexpr int kMaxVariables = 10;

class GeneratorBase : public Serializable {
public:
    // Takes the next id of the process-wide counter (first layer: 1), or of the thread's
    // ThreadLayerIds while one lives on the constructing thread.
    explicit GeneratorBase(int type);
    ~GeneratorBase() override;  // destroys the variables and every input layer below this one
    GeneratorBase(const GeneratorBase&) = delete;
    GeneratorBase& operator=(const GeneratorBase&) = delete;

    // Reads the first Variables child by position: k-th child element into the k-th variable;
    // surplus elements ignored, variables without an element keep their values. TypeID is the creator's.
    void readXml(const XmlElement& element) override;
    // Writes TypeID, then Variables with one Variable per declared variable.
    void writeXml(XmlElement& element) const override;

    virtual void setVariable(int index,
                             float value);  // clamps to [min, max]; ignores NaN and index outside [0, variableCount)
    virtual void changeVariable(int index, float delta);  // setVariable(index, value + delta)
    virtual void prepare();                               // called once by the factories right after construction
    // The type's table of variables (names, ranges, defaults, thresholds, meanings), kept beside its class.
    virtual VariableTable variableTable() const = 0;
    // Declares one variable per row of variableTable(): name, range, default value, owner = this;
    // inputs left untouched.
    void declareVariables();

    const LayerTypeInfo& typeInfo() const { return kLayerTypes[type]; }
    bool isInputLayer() const { return typeInfo().category == 0; }

    int variableCount = 0;                               // declared variables, 0..10
    std::array<LayerVariable, kMaxVariables> variables;  // only the first variableCount are in use
    // Unique among the live layers and never given to a new layer twice; an undo or redo gives a
    // restored layer back the id it had at that step (persistence/SceneSnapshot.h). Not saved.
    int id;
    int type;                         // row of kLayerTypes
    GeneratorBase* parent = nullptr;  // input layer: layer whose variable owns it (not owned)

protected:
    // Appends the Variables child with one Variable per declared variable.
    void writeVariables(XmlElement& element) const;
};

// While one lives on a thread, layers made on that thread take their ids from it (1, 2, ...)
// instead of the process-wide counter. A copy of the scene made on a worker thread (to build
// from it off the frame) then neither races the GLUT thread for the counter nor leaves gaps in
// the numbering the panel shows. Scopes nest; each belongs to the thread that made it.
class ThreadLayerIds {
public:
    ThreadLayerIds();
    ~ThreadLayerIds();
    ThreadLayerIds(const ThreadLayerIds&) = delete;
    ThreadLayerIds& operator=(const ThreadLayerIds&) = delete;

    int take() { return ++last_; }

private:
    int last_ = 0;
    ThreadLayerIds* outer_;
};

// A layer as both programs name it: its type and its id, "Noise 2" (the panel, the status line
// and towerloom-cli info). A loaded scene numbers its layers from 1 in layer order, so the same
// file gives the same names in the window and on the command line.
std::string layerName(const GeneratorBase& layer);

}  // namespace towerloom
