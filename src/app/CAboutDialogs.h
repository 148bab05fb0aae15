#pragma once

class QWidget;

// The About box and the Credits dialog.
class CAboutDialogs {
public:
    static void ShowAbout(QWidget* parent);
    static void ShowCredits(QWidget* parent);
};
