#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QVector>

class CBfa;
class CBfaImageDocument;

// The images of an archive side by side at their natural size, 5 pixels
// apart, in a scrolling window 512 pixels high, or as high as the tallest
// image.
class CBfaImageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CBfaImageView(CBfaImageDocument* document, QWidget* parent = nullptr);

    // Scroll sizes: the sum of (width + 5) over the images, and the larger
    // of 512 and the tallest image's height.
    static int ScrollWidth(const CBfa& archive);
    static int ScrollHeight(const CBfa& archive);
    // x of image index in the view.
    static int ImageX(const CBfa& archive, int index);
    // The picture of image index as it is shown (top row first).
    static QImage ImageOf(const CBfa& archive, int index);

    CBfaImageDocument* Document() const { return m_Document; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateScrollBars();
    CBfaImageDocument* m_Document;
};
