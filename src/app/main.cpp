#include "CConsoleOutput.h"
#include "CQtSettings.h"
#include "CStartupOptions.h"
#include "CZelkaEditorApp.h"

#include <QApplication>
#include <QMessageBox>
#include <QSurfaceFormat>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstring>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace {
// Shows text where the user sees it: on the console, or (a Windows editor
// started without one) in a message box.
void Tell(const QString& text, bool error, bool console)
{
    if (console) {
        std::fprintf(error ? stderr : stdout, "%s%s\n", error ? "error: " : "", text.toLocal8Bit().constData());
        std::fflush(error ? stderr : stdout);
        return;
    }
    if (!QApplication::instance()) {
        int argc = 1;
        char name[] = "zelka-editor";
        char* argv[] = {name, nullptr};
        QApplication app(argc, argv);
        Tell(text, error, false);
        return;
    }
    QMessageBox box(error ? QMessageBox::Warning : QMessageBox::Information, "ZelkaEditor", text);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// --help and --version are answered without a display: only the text is
// wanted. (Anything else is parsed once the application has taken its own
// options, such as -platform.)
bool AsksForText(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        for (const char* option : {"--help", "-h", "-?", "--help-all", "--version", "-v"})
            if (std::strcmp(argv[i], option) == 0)
                return true;
    return false;
}

// The answer to --help or --version: the exit status, or -1 when the
// command line asks for the editor after all.
int AnswerWithoutWindow(int argc, char* argv[], bool console)
{
    QString text;
    bool answer = false;
    {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName("zelka-editor");
        QCoreApplication::setApplicationVersion(ZELKA_VERSION);
        CStartupOptions options;
        if (options.Parse(QCoreApplication::arguments(), &text))
            return -1;
        answer = text.startsWith("Usage") || text.startsWith("zelka-editor");
    }
    Tell(text, !answer, console);
    return answer ? 0 : 2;
}
// Under Wine (where many modders run the Windows editor), Qt's Windows font
// engines draw edit fields without their text; its FreeType engine draws
// them. A platform chosen by the user (-platform, QT_QPA_PLATFORM) stays.
void DrawTextWithFreeTypeUnderWine()
{
#if defined(Q_OS_WIN)
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll && GetProcAddress(ntdll, "wine_get_version") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
#endif
}
} // namespace

int main(int argc, char* argv[])
{
    const bool console = CConsoleOutput::Attach();
    if (AsksForText(argc, argv)) {
        const int answered = AnswerWithoutWindow(argc, argv, console);
        if (answered >= 0)
            return answered;
    }
    DrawTextWithFreeTypeUnderWine();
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
        const bool help = error.startsWith("Usage");
        Tell(error, !help, console);
        return help ? 0 : 2;
    }

    CZelkaEditorApp app;
    if (options.Scripted())
        app.Settings().KeepWritesToThisRun();
    if (!app.InitInstance())
        return 1;
    QTimer::singleShot(0, [&app, &options] {
        // Dialogs of a run that only takes a picture are answered before
        // the first one (the offer of unsaved work) comes up.
        options.Prepare(app);
        app.OfferRecovery();
        options.Run(app);
    });
    int result = qapp.exec();
    app.ExitInstance();
    return result;
}
