#pragma once

#include "CVertex.h"
#include "IPrompts.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CZelkaEditorApp;
class CZelkaEditorDoc;
class QAbstractButton;
class QAction;
class QDialog;
class QLineEdit;
class QMainWindow;

// Prompts that record what the editor shows and answer from a script.
class CTestPrompts : public IPrompts {
public:
    void Message(const std::string& text) override { messages.push_back(text); }
    void Error(const std::string& text) override { errors.push_back(text); }
    bool YesNo(const std::string& text) override
    {
        questions.push_back(text);
        return yes;
    }
    bool EditPoint(CVertex&, double& x, double& y, double& z) override
    {
        ++pointEdits;
        if (!editAccept)
            return false;
        x = editX;
        y = editY;
        z = editZ;
        return true;
    }
    // The block editor ("M3dInfoEditor") answers as the point editor does.
    bool EditBlock(CM3dInfo&, double& x, double& y, double& z) override { return EditPoint(dummy, x, y, z); }
    std::vector<std::string> messages, errors, questions;
    bool yes = false;
    int pointEdits = 0;
    CVertex dummy;
    bool editAccept = false;
    double editX = 0, editY = 0, editZ = 0;
};

// The environment of a GUI test: settings in a temporary folder (never the
// user's), a synthetic game directory, and an editor application whose
// prompts and dialogs are scripted.
class CGuiTestEnv {
public:
    // Call before QApplication exists: points the settings at a temporary
    // folder.
    static void IsolateSettings();
    static QString ConfigDir();
    // The synthetic game ("Demo"), made once per test program.
    static QString GameDir();
    // Whether windows can be shown with OpenGL (not the offscreen platform).
    static bool HasDisplay();
    // Empties the program's settings (in the temporary folder).
    static void ClearSettings();

    // A fresh application; withViews false gives plain widgets as the views
    // of track documents (for platforms without OpenGL).
    explicit CGuiTestEnv(bool withViews = false);
    ~CGuiTestEnv();

    CZelkaEditorApp& App() { return *m_App; }
    CTestPrompts prompts;
    // Every modal dialog goes here instead of waiting for a user; the
    // default rejects it.
    std::function<int(QDialog&)> dialogs;

    // Ends the run the way the program ends (writes the exit settings).
    void Exit();

private:
    std::unique_ptr<CZelkaEditorApp> m_App;
    bool m_Exited = false;
};

// A synthetic game of its own ("Demo") in folder below root, for tests that
// write into the game.
QString MakeGame(const QTemporaryDir& root, const QString& folder = "game");
// Opens the game's "Demo" track as Open Track... does; its track document.
CZelkaEditorDoc* OpenDemo(CGuiTestEnv& env, const QString& game = CGuiTestEnv::GameDir(), bool textures = false);
// The bytes of a file; empty when it cannot be read.
QByteArray ReadFile(const QString& path);

// A menu item's text as the menu shows it: "&&" shows as '&', a single '&'
// only marks the keyboard letter.
QString ShownText(const QString& menuText);
// The action reached through the menu bar by the shown texts of the path,
// e.g. {"Add/Remove", "Copy AI....", "Copy Best to Passing"}; null when the
// menu bar has no such item.
QAction* MenuAction(QMainWindow& frame, const QStringList& path);

// Counts the paint events a widget receives.
class CPaintCounter : public QObject {
public:
    explicit CPaintCounter(QWidget* widget);
    int Count() const { return m_Count; }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    int m_Count = 0;
};

// Runs dialog modally as the program does and, once it shows, the script:
// the clicks and keys of a user. A dialog the script leaves open is
// rejected. Returns what exec returned.
int ExecWithUser(QDialog& dialog, const std::function<void()>& script);
// A click on a button where its text or indicator is.
void ClickButton(QAbstractButton* button);
// Selects the field's text and types text over it.
void TypeInto(QLineEdit* field, const QString& text);
// Pixels with a clear colour (not white, grey or black).
int ColouredPixels(const QImage& image);
