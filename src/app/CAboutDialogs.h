#pragma once

class QWidget;

// The About box (with the licences behind its "Licences..." button) and the
// Credits dialog.
class CAboutDialogs {
public:
    static void ShowAbout(QWidget* parent);
    static void ShowCredits(QWidget* parent);
    static void ShowLicences(QWidget* parent);
};
