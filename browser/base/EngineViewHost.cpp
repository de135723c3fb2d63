#include "browser/base/EngineViewHost.h"

#include <QOpenGLWidget>

namespace browser {

void PrepareForEngineViews(QWidget *window)
{
    // The toolkit chooses a window's kind from the widgets inside it when it makes the native
    // window: one hidden OpenGL widget, never shown and so never drawing, is enough to choose the
    // kind the page views need.
    auto *marker = new QOpenGLWidget(window);
    marker->setObjectName(QStringLiteral("EngineViewMarker"));
    marker->hide();
}

} // namespace browser
