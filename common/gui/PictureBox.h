#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace gui {

// A picture box drawn by hand: its surface is an image of the box's inner size in pixels, kept
// until the next drawing and shown as it is.
class PictureBox final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PictureBox)

public:
    explicit PictureBox(QWidget *parent = nullptr);
    ~PictureBox() override;

    QColor BackColor() const { return m_backColor; }
    void SetBackColor(const QColor &colour);

    // The inner size in pixels.
    int ScaleWidth() const { return width(); }
    int ScaleHeight() const { return height(); }

    // Clears the surface to the background colour.
    void Cls();
    // The surface to draw on; call update() (or Refresh) after drawing.
    QImage &Surface();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor m_backColor = Qt::white;
    QImage m_surface;
};

} // namespace gui
