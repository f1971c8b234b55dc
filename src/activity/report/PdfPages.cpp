/*
 * Couples a PDF writer and one painter to a save file or to a caller's device. Each page starts
 * with newPage() and is drawn through the painter; finish() comes last, since destroying the
 * object before it cancels the save file.
 */
#include "activity/report/PdfPages.h"

#include <QPageLayout>
#include <QPageSize>

namespace {
void setUp(QPdfWriter& writer)
{
    // At 72 dots per inch one device unit is one point, as the page size constants expect.
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                     QPageLayout::Point));
    writer.setTitle(QStringLiteral("Peeklid Activity Report"));
    writer.setCreator(QStringLiteral("Peeklid"));
}
}

std::unique_ptr<PdfPages> PdfPages::open(const QString& path)
{
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        return nullptr;
    return std::unique_ptr<PdfPages>(new PdfPages(std::move(file)));
}

PdfPages::PdfPages(QIODevice* device) : writer_(device) { setUp(writer_); }

PdfPages::PdfPages(std::unique_ptr<QSaveFile> file) : file_(std::move(file)), writer_(file_.get()) { setUp(writer_); }

PdfPages::~PdfPages()
{
    if (painter_.isActive())
        painter_.end();
    // A document left unfinished never replaces the target.
    if (file_ && file_->isOpen())
        file_->cancelWriting();
}

void PdfPages::newPage()
{
    // Beginning the painter already opens the first page; asking the writer for one as well would
    // leave a blank page in front.
    if (page_ == 0)
        painter_.begin(&writer_);
    else
        writer_.newPage();
    ++page_;
}

bool PdfPages::finish()
{
    // Ending the painter writes the rest of the PDF, so it must come before the commit.
    if (painter_.isActive() && !painter_.end())
        return false;
    if (!file_)
        return true;
    return file_->commit();
}
