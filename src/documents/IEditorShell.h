#pragma once

#include <QString>

#include <string>
#include <vector>

class CDocument;
class CRecoveryFolder;
class CZelkaEditorDoc;
class QPrinter;
class QWidget;

// What documents, their commands and their views need of the program
// around them. The application gives every document its shell; a document
// without one (a test) gets a shell that does nothing.
class IEditorShell {
public:
    virtual ~IEditorShell() = default;

    // The window dialogs and message boxes belong to; may be null.
    virtual QWidget* DialogParent() const { return nullptr; }
    // The game directory ("" when none is known).
    virtual std::string GameDirectory() const { return std::string(); }
    // Lets the user choose the game directory (after a command found none).
    virtual void AskForGameDirectory() {}
    // Whether a point edit moves the points near it too.
    virtual bool IsProximityEditing() const { return false; }
    // Opens another plan view of doc in a window of its own.
    virtual void Open2DView(CZelkaEditorDoc* /*doc*/) {}
    // Every open document.
    virtual std::vector<CDocument*> OpenDocuments() const { return {}; }
    // The printer of the run (the choices of Print Setup); null when the
    // views print on one of their own.
    virtual QPrinter* Printer() { return nullptr; }
    // A prompt in the status bar; empty text clears it.
    virtual void ShowStatus(const QString& /*text*/) {}
    // Long work's progress in the status bar: text with done of total
    // steps; a total of 0 ends it.
    virtual void ShowProgress(const QString& /*text*/, int /*done*/, int /*total*/) {}
    // The recovery folder of the run (unsaved data, marks of sets being
    // saved); null when there is none.
    virtual CRecoveryFolder* Recovery() { return nullptr; }
    // The file to read when a document opens path: path itself, or the
    // copy of it that a recovery brings back.
    virtual std::string ReadPathFor(const std::string& path) const { return path; }

    // Opens a file as the document it calls for, in a window of its own (an
    // open one comes to the front); null when it cannot be opened. models:
    // the file holds models whatever its name says.
    virtual CDocument* OpenDocumentFile(const QString& /*path*/, bool /*models*/) { return nullptr; }
    // The open document of the file at path; null when none is.
    virtual CDocument* FindOpenDocument(const QString& /*path*/) const { return nullptr; }
    // "Save changes to ...?" for a modified document: false when the user
    // keeps it (Cancel, or the save failed).
    virtual bool AskToSave(CDocument* /*doc*/) { return true; }
    // Closes every window of doc, and doc with them.
    virtual void CloseDocument(CDocument* /*doc*/) {}
    // The windows cascade, doc's first one in front.
    virtual void CascadeBehind(CDocument* /*doc*/) {}

    // The shell that does nothing.
    static IEditorShell& None()
    {
        static IEditorShell none;
        return none;
    }
};
