#include "CStartupOptions.h"
#include "CZelkaEditorApp.h"

#include <QApplication>
#include <QSurfaceFormat>
#include <QTimer>

#include <clocale>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setDepthBufferSize(24);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    QSurfaceFormat::setDefaultFormat(format);

    QApplication qapp(argc, argv);
    // Qt takes the user's locale for the C library; the tree texts and the
    // diagnostic lines are formatted with printf and use full stops.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("ZelkaEditor");
    QApplication::setOrganizationName("RuvedAdoravAdozavud");

    CStartupOptions options;
    QString error;
    if (!options.Parse(QApplication::arguments(), &error)) {
        bool help = error.startsWith("Usage");
        std::fprintf(help ? stdout : stderr, "%s%s\n", help ? "" : "error: ", error.toLocal8Bit().constData());
        return help ? 0 : 2;
    }

    CZelkaEditorApp app;
    if (!app.InitInstance())
        return 1;
    QTimer::singleShot(0, [&options] { options.Run(); });
    int result = qapp.exec();
    app.ExitInstance();
    return result;
}
