#pragma once

#include <QImage>
#include <QRasterWindow>

// The launch picture, on screen from the first moment of a start until the application's window
// has drawn its first frame. Painted directly, so it shows before any view engine is up.
class LaunchWindow : public QRasterWindow
{
    Q_OBJECT
public:
    explicit LaunchWindow(const QImage &artwork, const QSize &size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_artwork;
};
