/*
 * Backs the widget with an RGB32 image. Surface() reallocates it, filled with the background
 * colour, whenever its size differs from the widget's, and paintEvent copies it to the screen.
 */
#include "common/gui/PictureBox.h"

#include <QPainter>

namespace gui {

PictureBox::PictureBox(QWidget *parent) : QWidget(parent)
{
    // The image covers every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PictureBox::~PictureBox() = default;

void PictureBox::SetBackColor(const QColor &colour)
{
    m_backColor = colour;
}

void PictureBox::Cls()
{
    Surface().fill(m_backColor);
    update();
}

QImage &PictureBox::Surface()
{
    if (m_surface.size() != size()) {
        m_surface = QImage(size(), QImage::Format_RGB32);
        m_surface.fill(m_backColor);
    }
    return m_surface;
}

void PictureBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Surface());
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Surface();
}

} // namespace gui
