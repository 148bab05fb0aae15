// The output window's stream buffer and the point editor dialogs.
#include "CGuiTestSupport.h"

#include "CBfp.h"
#include "CM3d.h"
#include "CPointEdit.h"
#include "CPointEditorSpecial.h"
#include "CZelkaEditorApp.h"
#include "CZelkaEditorDoc.h"
#include "mfc_streambuf.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <limits>
#include <ostream>

class OutputAndDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Writes one line with unitbuf set, so every insertion is flushed at once. The buffer's log
    // keeps the line ending as CR LF, while the window gets a plain newline. That newline leaves
    // an empty block after "A", which is why the block count is 2 and not 1.
    void aLineBecomesCarriageReturnAndLineFeed()
    {
        QPlainTextEdit edit;
        mfc_streambuf buf(&edit);
        std::ostream err(&buf);
        err.setf(std::ios::unitbuf);
        err << "A" << std::endl;
        QCOMPARE(buf.Text(), std::string("A\r\n"));
        QCOMPARE(edit.toPlainText(), QString("A\n"));
        QCOMPARE(edit.document()->blockCount(), 2);
    }

    // Traces the reserve from the log's size. The first character goes straight through because no
    // put area exists yet, so the log holds 1. The next 511 stay pending and the log still holds
    // 1. The 513th character fills the reserve and pushes 1 + 511 + 1 = 513 into the log. The last
    // 87 wait for the flush.
    void pendingTextAppearsWhenTheReserveFillsOrAtAFlush()
    {
        QPlainTextEdit edit;
        mfc_streambuf buf(&edit);
        std::ostream out(&buf);
        std::string text;
        // 600 characters that cycle through a to z, so a dropped or reordered run breaks the final
        // string compare.
        for (int i = 0; i < 600; ++i)
            text += static_cast<char>('a' + i % 26);
        out << text.substr(0, 1);
        QCOMPARE(buf.Text().size(), std::size_t(1)); // no put area yet: straight through
        out << text.substr(1, 511);
        QCOMPARE(buf.Text().size(), std::size_t(1));
        out << text.substr(512, 1);
        QCOMPARE(buf.Text().size(), std::size_t(513));
        out << text.substr(513);
        QCOMPARE(buf.Text().size(), std::size_t(513));
        // The flush completes the log with all 600 characters, but the window still shows nothing
        // because the line has no newline yet.
        out.flush();
        QCOMPARE(buf.Text(), text);
        // The window shows a line not yet ended at the event loop's next
        // turn, in one piece.
        QCOMPARE(edit.toPlainText(), QString());
        // Turning the event loop once is what brings the unended line into the window, as a single
        // piece.
        QCoreApplication::processEvents();
        QCOMPARE(edit.toPlainText(), QString::fromStdString(text));
    }

    // A line goes into the window once it is ended, whole, however many
    // pieces it was written in: a long import summary, a name whose UTF-8
    // bytes fall on both sides of a flush, the end of a line already shown.
    void aLineGoesIntoTheWindowWhole_data()
    {
        // The markers are read by the loop in the test itself and are never written to the stream.
        QTest::addColumn<QByteArrayList>("pieces"); // "|" flushes; "~" lets the event loop turn
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("inserts");
        QString summary = "objects added: ";
        QByteArrayList many;
        many << "objects added: ";
        // 2000 names, each followed by a flush marker, make 4000 pieces between the opening text
        // and the final newline. All of them must still reach the document as one insert.
        for (int i = 0; i < 2000; ++i) {
            const QString name = QString("Scenery/HOUSE0.%1, ").arg(i);
            summary += name;
            many << name.toLatin1() << "|";
        }
        many << "\n";
        QTest::newRow("long summary in 4000 pieces") << many << summary + "\n" << 1;
        // The lead byte of a two-byte UTF-8 character is flushed on its own, and its second byte
        // arrives after the flush. The window must show the joined character in one insert, not
        // two broken halves.
        QTest::newRow("name cut between its bytes") << QByteArrayList{"Stra\xc3", "|",
                                                                      "\x9f"
                                                                      "e\n"}
                                                    << QString::fromUtf8("Stra\xc3\x9f"
                                                                         "e\n")
                                                    << 1;
        // "Import " is flushed and the loop turns, so the unended start is shown first. "done\n"
        // then completes the same line, which makes 2 inserts for one shown line.
        QTest::newRow("ended after the loop turned") << QByteArrayList{"Import ", "|", "~", "done\n"} << "Import done\n"
                                                     << 2;
        // Two ended lines and an unended "c" go out in a single flush. The row expects 2 inserts
        // for the whole text.
        QTest::newRow("two lines and a start") << QByteArrayList{"a\nb\nc", "|"} << "a\nb\nc" << 2;
    }
    void aLineGoesIntoTheWindowWhole()
    {
        QFETCH(QByteArrayList, pieces);
        QFETCH(QString, shown);
        QFETCH(int, inserts);
        QPlainTextEdit edit;
        mfc_streambuf buf(&edit);
        std::ostream err(&buf);
        // Only contentsChange signals that added characters are counted. Removals and format-only
        // changes report 0 added, so the count equals the number of separate inserts that reached
        // the document.
        int changes = 0;
        connect(edit.document(), &QTextDocument::contentsChange, &edit,
                [&](int, int, int added) { changes += added > 0 ? 1 : 0; });
        for (const QByteArray& piece : pieces) {
            if (piece == "|")
                err.flush();
            else if (piece == "~")
                QCoreApplication::processEvents();
            else
                err << piece.toStdString();
        }
        // A last flush and one loop turn push out anything still pending, so every row is compared
        // on its fully shown text.
        err.flush();
        QCoreApplication::processEvents();
        QCOMPARE(edit.toPlainText(), shown);
        QCOMPARE(changes, inserts);
    }

    // The NUL ends what its own flush writes to the log. "ab" before it is kept and "cd" after it
    // is lost. The earlier "x" and the next flush's "ef" are both unaffected, giving "xabef".
    void aNulCutsOnlyItsFlush()
    {
        QPlainTextEdit edit;
        mfc_streambuf buf(&edit);
        std::ostream out(&buf);
        out << "x" << std::flush;
        out << "ab" << '\0' << "cd" << std::flush;
        out << "ef" << std::flush;
        QCOMPARE(buf.Text(), std::string("xabef"));
    }

    // 10000 ended lines give 10001 blocks, counting the empty one after the last newline, so no
    // line may be dropped. The window is shown so that the scroll bar has a real range, and it
    // must sit at its maximum.
    void theNewestOutputIsInViewAndTheLogKeepsEverything()
    {
        QPlainTextEdit edit;
        edit.resize(300, 100);
        edit.show();
        mfc_streambuf buf(&edit);
        std::ostream err(&buf);
        for (int i = 0; i < 10000; ++i)
            err << "line " << i << std::endl;
        QCOMPARE(edit.document()->blockCount(), 10001);
        QCOMPARE(edit.verticalScrollBar()->value(), edit.verticalScrollBar()->maximum());
    }

    // The buffer has no window here. Reading through it must fail on the first extraction, as at
    // end of file.
    void readingGivesEndOfFile()
    {
        mfc_streambuf buf(nullptr);
        std::istream in(&buf);
        char c = 0;
        QVERIFY(!(in >> c));
    }

    // Each row holds values whose decimal form needs more than six significant digits, or values
    // near the ends of double's range.
    void pointEditorGivesBackExactlyWhatWasNotEdited_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("z");
        QTest::newRow("six digits would round") << 1234.5678 << 0.1 + 0.2 << -98765.4321;
        QTest::newRow("tiny and huge") << 1e-300 << 1.7976931348623157e308 << -0.0;
        QTest::newRow("fixed-point values") << 65534.0 / 65535.0 << -1.0 / 65535.0 << 32767.99998;
    }
    void pointEditorGivesBackExactlyWhatWasNotEdited()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, z);
        // Both dialog kinds get the same check. CPointEditorSpecial converts into a unique_ptr to
        // CPointEdit, so it derives from CPointEdit and shares SetValues, Field and m_X..m_Z.
        for (int kind = 0; kind < 2; ++kind) {
            std::unique_ptr<CPointEdit> dialog;
            if (kind == 0)
                dialog = std::make_unique<CPointEdit>();
            else
                dialog = std::make_unique<CPointEditorSpecial>(nullptr);
            // accept() is called with no field touched, so any change to the values could only
            // come from the round trip through the text.
            dialog->SetValues(x, y, z);
            dialog->accept();
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
            QCOMPARE(dialog->m_X, x);
            QCOMPARE(dialog->m_Y, y);
            QCOMPARE(dialog->m_Z, z);
            // The shown text reads back as the same number, too.
            QCOMPARE(dialog->Field(0)->text().toDouble(), x);
        }
    }

    // Only field 1 is edited. X and Z must come back exactly as set, while Y takes the parsed 2.5.
    void onlyTheEditedValueChanges()
    {
        CPointEdit dialog;
        dialog.SetValues(1234.5678, 0.1 + 0.2, 3.0);
        dialog.Field(1)->setText("2.5");
        dialog.accept();
        QCOMPARE(dialog.m_X, 1234.5678);
        QCOMPARE(dialog.m_Y, 2.5);
        QCOMPARE(dialog.m_Z, 3.0);
    }

    void textThatIsNotANumberIsRefused()
    {
        CGuiTestEnv env;
        int warnings = 0;
        // The environment's dialogs hook is handed each dialog the code opens. Here it counts
        // warnings and closes each with result 0.
        env.dialogs = [&](QDialog&) {
            ++warnings;
            return 0;
        };
        CPointEdit dialog;
        dialog.SetValues(1, 2, 3);
        // "12abc" starts with a number but is refused as a whole. One warning is shown, the result
        // stays 0 and m_X keeps 1.
        dialog.Field(0)->setText("12abc");
        dialog.accept();
        QCOMPARE(warnings, 1);
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(dialog.m_X, 1.0);
        // After a refusal the dialog stays usable: a valid text is accepted on the next try.
        dialog.Field(0)->setText("12");
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.m_X, 12.0);
    }

    // Make View Center moves the look point without accept. It uses the field values plus the
    // offsets: 2.25 + 100 = 102.25, 2.5 + 200 = 202.5 and 3.5 + 300 = 303.5.
    void makeViewCenterMovesTheLookPointAtOnce()
    {
        CGuiTestEnv env;
        auto* doc = dynamic_cast<CZelkaEditorDoc*>(
            env.App().OpenDocumentFile(CGuiTestEnv::GameDir() + "/Data/BigFiles/Tracks/Demo.bfp"));
        QVERIFY(doc);
        CPointEditorSpecial editor(doc);
        editor.SetValues(1.5, 2.5, 3.5);
        editor.m_OffsetX = 100;
        editor.m_OffsetY = 200;
        editor.m_OffsetZ = 300;
        editor.Field(0)->setText("2.25");
        editor.OnMakeViewCenter();
        QCOMPARE(doc->m_Track->m_LookX, 102.25);
        QCOMPARE(doc->m_Track->m_LookY, 202.5);
        QCOMPARE(doc->m_Track->m_LookZ, 303.5);
        // Bad text keeps the last valid values; Cancel keeps the new look point.
        editor.Field(0)->setText("oops");
        // The bad X falls back to m_X, which is still 1.5 because Make View Center never stored
        // 2.25 there. So the look X becomes 100 + 1.5 = 101.5.
        editor.OnMakeViewCenter();
        QCOMPARE(doc->m_Track->m_LookX, 101.5);
        // Rejecting the dialog leaves the moved look point in place and does not touch m_X.
        editor.reject();
        QCOMPARE(doc->m_Track->m_LookX, 101.5);
        QCOMPARE(editor.m_X, 1.5);
    }
};

int main(int argc, char** argv)
{
    // Called before the QApplication is built, so the tests' settings stay in the test's own
    // folder, as settingsLiveInTheTestFolder checks.
    CGuiTestEnv::IsolateSettings();
    QApplication app(argc, argv);
    OutputAndDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "COutputTest.moc"
