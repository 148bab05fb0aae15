#include "CStartupOptions.h"
#include "CZelkaEditorApp.h"

#include <QApplication>
#include <QSurfaceFormat>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstring>

namespace {
// --help and --version are answered without a display: only the text is
// wanted.
bool AsksForText(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        for (const char* option : {"--help", "-h", "-?", "--help-all", "--version", "-v"})
            if (std::strcmp(argv[i], option) == 0)
                return true;
    return false;
}

int PrintText(int argc, char* argv[])
{
    QCoreApplication core(argc, argv);
    QCoreApplication::setApplicationName("zelka-editor");
    QCoreApplication::setApplicationVersion(ZELKA_VERSION);
    CStartupOptions options;
    QString text;
    if (options.Parse(QCoreApplication::arguments(), &text))
        return 0;
    const bool answer = text.startsWith("Usage") || text.startsWith("zelka-editor");
    std::fprintf(answer ? stdout : stderr, "%s%s\n", answer ? "" : "error: ", text.toLocal8Bit().constData());
    return answer ? 0 : 2;
}
} // namespace

int main(int argc, char* argv[])
{
    if (AsksForText(argc, argv))
        return PrintText(argc, argv);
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
    QTimer::singleShot(0, [&app, &options] {
        // Dialogs of a run that only takes a picture are answered before
        // the first one (the offer of unsaved work) comes up.
        options.Prepare();
        app.OfferRecovery();
        options.Run();
    });
    int result = qapp.exec();
    app.ExitInstance();
    return result;
}
