#pragma once

#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSizeF>

#include <memory>

// The report's PDF: A4 pages, one unit a point, y running down from the top
// edge. Written through a save file, so the target is replaced only when the
// whole document was written.
class PdfPages {
public:
    static constexpr double width = 595.28;
    static constexpr double height = 841.89;

    // Pages for a file at `path`; none when the file cannot be made there.
    static std::unique_ptr<PdfPages> open(const QString& path);
    // Pages written into an open device (a buffer in tests).
    explicit PdfPages(QIODevice* device);
    ~PdfPages();

    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;

    // Ends the current page, if any, and begins the next one.
    void newPage();
    // The number of pages begun so far.
    int page() const { return page_; }
    QPainter& painter() { return painter_; }
    QPaintDevice* device() { return &writer_; }

    // Completes the document; false when it could not be stored.
    bool finish();

private:
    PdfPages(std::unique_ptr<QSaveFile> file);

    std::unique_ptr<QSaveFile> file_;
    QPdfWriter writer_;
    QPainter painter_;
    int page_ = 0;
};
