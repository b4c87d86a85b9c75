#include "app/OverlayDrawing.h"

#include <GL/freeglut.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/Overlays.h"
#include "persistence/ViewModes.h"

namespace towerloom {

namespace {

void* const kHelpFont = GLUT_BITMAP_HELVETICA_12;
void* const kStatusFont = GLUT_BITMAP_HELVETICA_10;
constexpr int kLineHeight = 15;       // pixels per help row (the 12-pixel font and some leading)
constexpr int kPad = 8;               // space between a box's edge and its text, pixels
constexpr int kGap = 12;              // space between the keys column and the descriptions, pixels
constexpr int kMargin = 10;           // space kept free around the help box, pixels
constexpr int kStatusRows = 2;        // rows the status strip always has
constexpr int kStatusRowHeight = 13;  // pixels per status row (the 10-pixel font and some leading)

int textWidth(void* font, const std::string& text) {
    return glutBitmapLength(font, reinterpret_cast<const unsigned char*>(text.c_str()));
}

// `text` cut at spaces into lines at most `width` pixels wide (a word wider than that stays whole).
std::vector<std::string> wrap(void* font, const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const std::string word = text.substr(start, end - start);
        const std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && textWidth(font, longer) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        start = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// Cuts `piece` wider than `width` pixels into pieces that fit, each after its last '/' where it
// has one (a path breaks between its folders), else where the width runs out.
void breakWide(void* font, const std::string& piece, int width, std::vector<std::string>& lines) {
    std::string rest = piece;
    while (textWidth(font, rest) > width && rest.size() > 1) {
        std::size_t fits = 1;
        while (fits < rest.size() && textWidth(font, rest.substr(0, fits + 1)) <= width) ++fits;
        const std::size_t slash = rest.rfind('/', fits - 1);
        const std::size_t cut = slash != std::string::npos && slash > 0 ? slash + 1 : fits;
        lines.push_back(rest.substr(0, cut));
        rest = rest.substr(cut);
    }
    if (!rest.empty()) lines.push_back(rest);
}

// `text` cut at `separator` into lines at most `width` pixels wide (the separator is dropped
// where a line breaks); a piece wider than a line on its own is broken too (breakWide).
std::vector<std::string> fitLines(void* font, const std::string& text, int width, const std::string& separator) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = text.find(separator, start);
        const std::size_t end = found == std::string::npos ? text.size() : found;
        const std::string piece = text.substr(start, end - start);
        const std::string longer = line.empty() ? piece : line + separator + piece;
        if (!line.empty() && textWidth(font, longer) > width) {
            breakWide(font, line, width, lines);
            line = piece;
        } else {
            line = longer;
        }
        if (found == std::string::npos) break;
        start = found + separator.size();
    }
    if (!line.empty()) breakWide(font, line, width, lines);
    return lines;
}

// A translucent dark box from (x0, y0) to (x1, y1), pixels from the bottom left.
void box(int x0, int y0, int x1, int y1, float alpha) {
    glColor4f(0.0f, 0.0f, 0.0f, alpha);
    glBegin(GL_QUADS);
    glVertex2i(x0, y0);
    glVertex2i(x1, y0);
    glVertex2i(x1, y1);
    glVertex2i(x0, y1);
    glEnd();
}

// `line` with its baseline at (x, y).
void text(void* font, int x, int y, const std::string& line, float r, float g, float b) {
    glColor3f(r, g, b);
    glRasterPos2i(x, y);
    glutBitmapString(font, reinterpret_cast<const unsigned char*>(line.c_str()));
}

// One row of the help laid out: a heading across the box, or keys and their description wrapped
// into the second column.
struct HelpRow {
    const HelpLine* line;
    std::vector<std::string> does;  // description lines; at least one row is used in any case
};

// Two columns in a translucent box in the middle of the view: the keys, and what they do
// (wrapped to fit the view beside the panel).
void drawHelp(Application& app) {
    const std::vector<HelpLine> lines = helpOverlayLines(helpViewOf(app));
    int keysWidth = 0;
    int headingWidth = 0;
    for (const HelpLine& l : lines) {
        int& widest = l.heading ? headingWidth : keysWidth;
        widest = std::max(widest, textWidth(kHelpFont, l.keys));
    }
    const int boxWidth = std::max(1, app.width - 2 * kMargin);
    const int doesWidth = std::max(40, boxWidth - 2 * kPad - keysWidth - kGap);
    std::vector<HelpRow> rows;
    int rowCount = 0;
    int doesUsed = 0;
    for (const HelpLine& l : lines) {
        HelpRow row{&l, l.heading ? std::vector<std::string>{} : wrap(kHelpFont, l.does, doesWidth)};
        for (const std::string& d : row.does) doesUsed = std::max(doesUsed, textWidth(kHelpFont, d));
        rowCount += std::max<int>(1, static_cast<int>(row.does.size()));
        rows.push_back(std::move(row));
    }
    const int width = std::min(boxWidth, std::max(headingWidth, keysWidth + kGap + doesUsed) + 2 * kPad);
    const int height = rowCount * kLineHeight + 2 * kPad;
    const int x0 = std::max(0, (app.width - width) / 2);
    const int y1 = std::min(app.height, (app.height + height) / 2);
    box(x0, y1 - height, x0 + width, y1, 0.75f);
    int y = y1 - kPad - kLineHeight + 4;  // baseline of the first row
    for (const HelpRow& row : rows) {
        if (row.line->heading) {  // headings in yellow
            text(kHelpFont, x0 + kPad, y, row.line->keys, 1.0f, 0.9f, 0.3f);
            y -= kLineHeight;
            continue;
        }
        text(kHelpFont, x0 + kPad, y, row.line->keys, 0.75f, 0.9f, 1.0f);
        for (const std::string& d : row.does) {
            text(kHelpFont, x0 + kPad + keysWidth + kGap, y, d, 1.0f, 1.0f, 1.0f);
            y -= kLineHeight;
        }
        if (row.does.empty()) y -= kLineHeight;
    }
}

// The status line in a dark strip along the bottom of the view, wrapped between its fields to
// the view's width: the strip is always kStatusRows rows high (more only for a very narrow
// view), so it does not jump as its fields change.
void drawStatus(Application& app) {
    const std::vector<std::string> lines =
        fitLines(kStatusFont, statusLine(statusOf(app)), std::max(1, app.width - 8), " | ");
    const int rows = std::max(kStatusRows, static_cast<int>(lines.size()));
    box(0, 0, app.width, rows * kStatusRowHeight + 5, 0.7f);
    int y = 5 + (rows - 1) * kStatusRowHeight;
    for (const std::string& line : lines) {
        text(kStatusFont, 4, y, line, 1.0f, 1.0f, 1.0f);
        y -= kStatusRowHeight;
    }
}

// The message in a dark strip along the top of the view, wrapped at spaces (a long path between
// its folders) to the view's width.
void drawMessage(Application& app) {
    const std::vector<std::string> lines = fitLines(kHelpFont, app.overlays.message, std::max(1, app.width - 12), " ");
    const int rows = std::max(1, static_cast<int>(lines.size()));
    box(0, app.height - rows * kLineHeight - 5, app.width, app.height, 0.7f);
    int y = app.height - kLineHeight + 1;
    for (const std::string& line : lines) {
        text(kHelpFont, 6, y, line, 1.0f, 1.0f, 0.6f);
        y -= kLineHeight;
    }
}

// Where the character stands, in view pixels from the bottom left, as the frame just drawn
// shows it (its matrices are still current); false when it is behind the camera.
bool characterOnView(Application& app, double& x, double& y) {
    GLdouble model[16];
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const Vector3d& p = app.world.character.Position;
    GLdouble depth = 0.0;
    if (gluProject(p.x, p.y, p.z, model, projection, viewport, &x, &y, &depth) != GL_TRUE) return false;
    return std::isfinite(x) && std::isfinite(y) && depth >= 0.0 && depth <= 1.0;
}

// A ring with a dot and four ticks around the character's place, over the roofs; kept inside the
// view at its edge when the character is beyond it, so the way back is always shown.
void drawCharacterMark(double cx, double cy, int width, int height) {
    constexpr double kRadius = 9.0;
    const double x = std::clamp(cx, kRadius + 2.0, width - kRadius - 2.0);
    const double y = std::clamp(cy, kRadius + 2.0, height - kRadius - 2.0);
    const auto ring = [&](double radius, float lineWidth, float r, float g, float b) {
        glLineWidth(lineWidth);
        glColor3f(r, g, b);
        glBegin(GL_LINE_LOOP);
        for (int k = 0; k < 24; ++k) {
            const double a = 2.0 * M_PI * k / 24.0;
            glVertex2d(x + radius * std::cos(a), y + radius * std::sin(a));
        }
        glEnd();
    };
    ring(kRadius, 4.0f, 0.0f, 0.0f, 0.0f);  // a dark rim reads on light roofs
    ring(kRadius, 2.0f, 1.0f, 0.85f, 0.1f);
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    for (const double dx : {-1.0, 1.0}) {
        glVertex2d(x + dx * (kRadius + 1.0), y);
        glVertex2d(x + dx * (kRadius + 6.0), y);
        glVertex2d(x, y + dx * (kRadius + 1.0));
        glVertex2d(x, y + dx * (kRadius + 6.0));
    }
    glEnd();
    glPointSize(5.0f);
    glBegin(GL_POINTS);
    glVertex2d(x, y);
    glEnd();
}

}  // namespace

bool characterMarkShown(Application& app) {
    return app.activeView() == app.views[0] && app.world.viewMode == kTopDownView;
}

void drawOverlays(Application& app) {
    const Overlays& on = app.overlays;
    const bool mark = characterMarkShown(app);
    const bool message = !on.message.empty();
    if ((!on.help && !on.status && !mark && !message) || app.width <= 0 || app.height <= 0) return;
    double markX = 0.0;
    double markY = 0.0;
    const bool markOnView = mark && characterOnView(app, markX, markY);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(0, 0, app.width, app.height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, app.width, 0.0, app.height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_FOG);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LINE_STIPPLE);
    if (markOnView) drawCharacterMark(markX, markY, app.width, app.height);
    if (on.status) drawStatus(app);
    if (message) drawMessage(app);
    if (on.help) drawHelp(app);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

}  // namespace towerloom
