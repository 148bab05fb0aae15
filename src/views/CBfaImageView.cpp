/*
 * Lays out an archive's images left to right with 5-pixel gaps and paints them into a scrolling
 * viewport. The static helpers compute the scroll extent and each image's x from the same
 * width-plus-5 rule that paintEvent walks. ImageOf turns an image's indexed pixels and colour
 * table into a Qt picture. Scroll ranges are recomputed on construction, on resize and on every
 * paint, so a changed archive shows at the next repaint.
 */
#include "CBfaImageView.h"

#include "CBfa.h"
#include "CBfaImage.h"
#include "CBfaImageDocument.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

CBfaImageView::CBfaImageView(CBfaImageDocument* document, QWidget* parent)
    : QAbstractScrollArea(parent), m_Document(document)
{
    UpdateScrollBars();
}

int CBfaImageView::ScrollWidth(const CBfa& archive)
{
    int w = 0;
    for (int i = 0; i < archive.GetImageCount(); ++i)
        w += archive.GetImage(i)->GetWidth() + 5;
    return w;
}

int CBfaImageView::ScrollHeight(const CBfa& archive)
{
    // Starts at 512, so the scroll height never falls below it, even with no images.
    int h = 512;
    for (int i = 0; i < archive.GetImageCount(); ++i)
        h = std::max(h, archive.GetImage(i)->GetHeight());
    return h;
}

int CBfaImageView::ImageX(const CBfa& archive, int index)
{
    int x = 0;
    // Stops at the image count, so an index past the end gives the full scroll width.
    for (int i = 0; i < index && i < archive.GetImageCount(); ++i)
        x += archive.GetImage(i)->GetWidth() + 5;
    return x;
}

QImage CBfaImageView::ImageOf(const CBfa& archive, int index)
{
    const CBfaImage* image = archive.GetImage(index);
    if (!image)
        return QImage();
    const int w = image->GetWidth(), h = image->GetHeight();
    // Refuses images whose pixel buffer holds fewer than w*h bytes, because the row copy below
    // reads w*h.
    if (w <= 0 || h <= 0 || image->PixelCount() < static_cast<std::size_t>(w) * h)
        return QImage();
    QImage picture(w, h, QImage::Format_Indexed8);
    if (picture.isNull())
        return QImage();
    std::uint8_t table[1024];
    image->GetColourTable(table);
    QVector<QRgb> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[i] = qRgb(table[i * 4 + 2], table[i * 4 + 1], table[i * 4]);
    picture.setColorTable(colours);
    // The first stored row is the bottom row of the picture.
    for (int row = 0; row < h; ++row)
        std::memcpy(picture.scanLine(h - 1 - row), image->PixelData() + static_cast<std::size_t>(row) * w, w);
    return picture;
}

void CBfaImageView::UpdateScrollBars()
{
    const CBfa& archive = m_Document->Archive();
    const int w = ScrollWidth(archive), h = ScrollHeight(archive);
    // A line is a hundredth of the whole, as scrolling views have it by
    // default.
    horizontalScrollBar()->setRange(0, std::max(0, w - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(std::max(1, w / 100));
    verticalScrollBar()->setRange(0, std::max(0, h - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(std::max(1, h / 100));
}

void CBfaImageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void CBfaImageView::paintEvent(QPaintEvent*)
{
    UpdateScrollBars();
    QPainter painter(viewport());
    const CBfa& archive = m_Document->Archive();
    int x = -horizontalScrollBar()->value();
    const int y = -verticalScrollBar()->value();
    for (int i = 0; i < archive.GetImageCount(); ++i) {
        const int w = archive.GetImage(i)->GetWidth();
        // Skips images wholly left or right of the viewport, but x still advances for each one.
        if (x + w >= 0 && x < viewport()->width())
            painter.drawImage(x, y, ImageOf(archive, i));
        x += w + 5;
    }
}
