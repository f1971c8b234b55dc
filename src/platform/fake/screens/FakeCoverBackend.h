#pragma once

#include "platform/screens/CoverBackend.h"

#include <map>
#include <vector>

class FakeCoverBackend;

// A cover window that only records what was asked of it.
class FakeCoverSurface final : public CoverSurface {
public:
    FakeCoverSurface(FakeCoverBackend& backend, uint32_t number) : backend_(backend), number_(number) {}
    ~FakeCoverSurface() override;

    QRect frame() const override { return frame_; }
    void setFrame(const QRect& frame) override { frame_ = frame; }
    double opacity() const override { return opacity_; }
    void setOpacity(double opacity) override { opacity_ = opacity; }
    void orderFront() override;
    void orderBelow(const CoverSurface& above) override;
    void orderOut() override;
    bool orderedIn() const override;
    uint32_t windowNumber() const override { return number_; }
    QColor tint() const override { return tint_; }
    void setTint(const QColor& tint) override { tint_ = tint; }
    void showFrosted(const QImage& picture) override { frosted_ = picture, frostedShown_ = true; }
    void hideFrosted() override { frosted_ = {}, frostedShown_ = false; }
    bool frostedShown() const override { return frostedShown_; }
    void prepare() override { ++prepared_; }

    const QImage& frosted() const { return frosted_; }
    // The blur radius last set through the backend (1: off).
    int radius() const { return radius_; }
    // How often its buffers were readied.
    int prepared() const { return prepared_; }

private:
    friend class FakeCoverBackend;
    FakeCoverBackend& backend_;
    uint32_t number_;
    QRect frame_{0, 0, 100, 100};
    double opacity_ = 0;
    QColor tint_ = Qt::transparent;
    QImage frosted_;
    bool frostedShown_ = false;
    int radius_ = 1;
    int prepared_ = 0;
};

// Scripted window system for the cover's rules: which calls exist and succeed,
// whether a compositor runs, and the stacking order of the windows it made.
class FakeCoverBackend final : public CoverBackend {
public:
    std::unique_ptr<CoverSurface> makeSurface() override;
    bool blurAvailable() const override { return blurAvailable_; }
    bool setBlurRadius(uint32_t windowNumber, int radius) override;
    bool compositing() const override { return compositing_; }
    bool reduceTransparency() const override { return reduceTransparency_; }
    QImage snapshot(const QRect& frame) override;
    void prepareSnapshot(const QRect& frame) override { preparedSnapshots_.push_back(frame); }

    // Knobs.
    bool blurAvailable_ = true;
    bool blurFails_ = false;
    bool compositing_ = true;
    // New windows get no window number.
    bool noWindowNumbers_ = false;
    // Snapshots come back null (the screen cannot be read).
    bool snapshotFails_ = false;
    // The screen's content a snapshot reads; a page of fine stripes when null.
    QImage snapshotPicture_;
    void setReduceTransparency(bool on);
    // A compositor arrives (true) or leaves (false), announced.
    void setCompositing(bool on);

    // Windows ordered in, frontmost first.
    const std::vector<const FakeCoverSurface*>& zOrder() const { return zOrder_; }
    // Every live window, in creation order.
    std::vector<FakeCoverSurface*> surfaces() const;
    // The live windows whose frame is `frame`, in creation order (a stack's list order).
    std::vector<FakeCoverSurface*> surfacesAt(const QRect& frame) const;
    int snapshots() const { return snapshots_; }
    const std::vector<QRect>& preparedSnapshots() const { return preparedSnapshots_; }
    int blurCalls() const { return blurCalls_; }

private:
    friend class FakeCoverSurface;
    void forget(const FakeCoverSurface* surface);
    void unlink(const FakeCoverSurface* surface);

    uint32_t nextNumber_ = 1;
    // By creation order, which is also the window number unless numbers are off.
    std::map<uint32_t, FakeCoverSurface*> live_;
    std::vector<const FakeCoverSurface*> zOrder_;
    bool reduceTransparency_ = false;
    int snapshots_ = 0;
    std::vector<QRect> preparedSnapshots_;
    int blurCalls_ = 0;
};
