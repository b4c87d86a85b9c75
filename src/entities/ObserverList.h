// ObserverList: a small fixed-capacity list of non-owning observer pointers, notified in the
// order they were added. The World keeps one for character observers and one for vehicle
// observers; tests supply their own.
#pragma once

#include <array>

namespace towerloom {

template <typename Observer, int Capacity>
class ObserverList {
public:
    static constexpr int kCapacity = Capacity;

    // Appends `observer` (not owned; must outlive its entry). Refuses null, a duplicate or a full list.
    bool add(Observer* observer) {
        if (observer == nullptr || count_ >= Capacity || contains(observer)) return false;
        items_[count_++] = observer;
        return true;
    }
    // Removes `observer`, keeping the order of the others; false when it is not listed.
    bool remove(Observer* observer) {
        for (int k = 0; k < count_; ++k) {
            if (items_[k] != observer) continue;
            for (int m = k + 1; m < count_; ++m) items_[m - 1] = items_[m];
            items_[--count_] = nullptr;
            return true;
        }
        return false;
    }
    bool contains(const Observer* observer) const {
        for (int k = 0; k < count_; ++k)
            if (items_[k] == observer) return true;
        return false;
    }
    int size() const { return count_; }
    Observer* operator[](int k) const { return items_[k]; }  // k in [0, size())

    // Calls f(observer) on every entry in list order.
    template <typename F>
    void forEach(F&& f) const {
        for (int k = 0; k < count_; ++k) f(*items_[k]);
    }

private:
    std::array<Observer*, Capacity> items_{};
    int count_ = 0;
};

}  // namespace towerloom
