#pragma once

#include "cover/CoverWindow.h"
#include "settings/Look.h"

#include <QImage>
#include <QRect>

#include <memory>
#include <optional>
#include <vector>

class CoverBackend;
class Prefs;

// The stack of cover windows over one screen. The first window is the top
// layer and carries the look's tint; the others are extra blur layers directly
// below it. The stack only grows: layers a lower strength does not use are
// kept as spare layers (invisible, blur off, clear tint).
class ScreenBlur final {
public:
    ScreenBlur(CoverBackend& backend, const Prefs& prefs);

    const std::vector<std::unique_ptr<CoverWindow>>& windows() const { return windows_; }
    int used() const { return used_; }
    // The windows in use, top layer first.
    std::vector<CoverWindow*> inUse() const;

    // Fits every window to the screen's frame and brings the stack to the front.
    void cover(const QRect& frame);
    // Applies the look and strength: layers in use, blur, tints; spare layers
    // off. The opacity of the layers in use is left to the caller.
    void dress();
    // After the screen is shown again: blur off, frosted picture dropped,
    // clear tint. The windows stay ordered in.
    void strip();
    void orderOut();
    // While the stack is invisible, one short step at a time: step 0 readies
    // the screen picture's buffer, step n the paint buffers of layer n. The first show is then as quick as
    // later ones. Shows nothing and reads nothing from the screen. False when
    // there is no such step or the stack is visible.
    bool prepare(size_t step);

    // The top layer's tint for a look.
    static QColor tint(Look look);

private:
    // The layers in use for the look and strength, the top one alone when solid.
    int layers() const;
    void grow(int count);
    void stack();
    // The frosted picture of the screen, taken the first time a window needs it
    // while the stack is still invisible and frosted as strongly as the
    // strength asks; the solid colour when no picture can be had.
    QImage frosted();
    bool visible() const;

    CoverBackend& backend_;
    const Prefs& prefs_;
    std::vector<std::unique_ptr<CoverWindow>> windows_;
    int used_ = 1;
    // The screen as it was before the cover, kept in memory while the screen
    // is blurred so a change of strength can frost it again.
    std::optional<QImage> picture_;
    QImage frosted_;
    int frostedRadius_ = 0;
};
