// File > "Export glTF (*.glb)..." of a track document, as a user runs it:
// the save dialog proposes the track's name, the file holds the track with
// the document's textures and keep data, a cancel writes nothing and a file
// that cannot be written is reported.
#include "CGuiTestSupport.h"

#include "CCoreServices.h"
#include "CMainFrame.h"
#include "CZelkaEditorApp.h"
#include "CZelkaEditorDoc.h"
#include "mfc_streambuf.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTest>

namespace {
std::string Output(CGuiTestEnv& env) { return env.App().MainFrame()->StreamBuffer()->Text(); }
} // namespace

class CGltfExportCommandTest : public QObject {
    Q_OBJECT
private slots:
    void exportFromTheFileMenu()
    {
        CGuiTestEnv env;
        QVERIFY(OpenDemo(env, CGuiTestEnv::GameDir(), true));
        QAction* action = MenuAction(*env.App().MainFrame(), {"File", "Export glTF (*.glb)..."});
        QVERIFY(action);
        QVERIFY(action->isEnabled());

        QTemporaryDir out;
        const QString glb = out.path() + "/demo track.glb";
        QString proposed;
        env.dialogs = [&](QDialog& d) {
            auto* f = qobject_cast<QFileDialog*>(&d);
            if (!f)
                return int(QDialog::Rejected);
            proposed = f->selectedFiles().value(0);
            f->selectFile(glb);
            return int(QDialog::Accepted);
        };
        action->trigger();
        QVERIFY2(proposed.endsWith("/Data/BigFiles/Tracks/Demo.glb"), qPrintable(proposed));
        QCOMPARE(ReadFile(glb).left(4), QByteArray("glTF"));
        const QString said = QString::fromStdString(Output(env));
        QVERIFY2(said.contains(" textures and the keep data as glTF to " + glb), qPrintable(said));
        QVERIFY2(!said.contains("Textures not in the archives"), qPrintable(said));
        QVERIFY(env.prompts.messages.empty());

        // Cancel writes nothing.
        QFile::remove(glb);
        env.dialogs = [](QDialog&) { return int(QDialog::Rejected); };
        action->trigger();
        QVERIFY(!QFile::exists(glb));

        // A folder that does not exist: the user is told, nothing is left.
        const QString bad = out.path() + "/no/such/folder/demo.glb";
        env.dialogs = [&](QDialog& d) {
            auto* f = qobject_cast<QFileDialog*>(&d);
            if (!f)
                return int(QDialog::Rejected);
            f->selectFile(bad);
            return int(QDialog::Accepted);
        };
        action->trigger();
        QCOMPARE(env.prompts.messages.size(), std::size_t(1));
        QVERIFY2(QString::fromStdString(env.prompts.messages[0]).contains(bad), env.prompts.messages[0].c_str());
        QVERIFY(!QFile::exists(bad));
    }
};

int main(int argc, char** argv)
{
    CGuiTestEnv::IsolateSettings();
    QApplication app(argc, argv);
    CGltfExportCommandTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "CGltfExportCommandTest.moc"
