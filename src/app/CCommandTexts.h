#pragma once

#include <QString>

#include <vector>

// The texts of the main window's commands: each one's menu text and its
// prompt, and the name its tooltip and status prompt show.
class CCommandTexts {
public:
    struct ActionText {
        int id;
        const char* text;
        const char* prompt; // "status prompt\ntooltip"
    };
    // Every command of the menus and bars, in the order they are made.
    static const std::vector<ActionText>& All();

    // A command's name for its tooltip and status prompt: the tooltip part
    // of its prompt ("status prompt\ntooltip"), else its menu text without
    // the key marks.
    static QString CommandName(const QString& text, const QString& prompt);
};
