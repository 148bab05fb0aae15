/*
 * Builds the About, Licences and Credits dialogs on the stack and runs each one modally through
 * CDialogRunner::Exec. Widgets and layouts are created with new and parented to the dialog or its
 * layouts, so they are freed when the dialog goes out of scope at the end of each function. The
 * About box's Licences button opens the Licences dialog with the About box as its parent.
 */
#include "CAboutDialogs.h"

#include "CDialogRunner.h"
#include "CIconFactory.h"
#include "CLicenceTexts.h"

#include <QDialog>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

void CAboutDialogs::ShowAbout(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle("About ZelkaEditor");
    // The layout given the dialog sets it out horizontally: icon on the left, texts in the middle,
    // buttons on the right.
    auto* layout = new QHBoxLayout(&dialog);
    auto* icon = new QLabel(&dialog);
    icon->setPixmap(CIconFactory::AppIcon().pixmap(32, 32));
    layout->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->addWidget(new QLabel("Zelka Editor Version 0.13", &dialog));
    texts->addWidget(new QLabel("Free software under the GNU General Public License,\nversion 3 or later.", &dialog));
    layout->addLayout(texts);
    auto* buttons = new QVBoxLayout;
    auto* ok = new QPushButton("OK", &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttons->addWidget(ok);
    auto* licences = new QPushButton("Licences...", &dialog);
    // The object name lets the button be found with findChild.
    licences->setObjectName("licences");
    // Capturing the dialog by reference holds because the button can only be clicked while Exec
    // runs, before the dialog leaves scope; passing &dialog stacks the Licences window above the
    // About box.
    QObject::connect(licences, &QPushButton::clicked, &dialog, [&dialog] { ShowLicences(&dialog); });
    buttons->addWidget(licences);
    layout->addLayout(buttons);
    CDialogRunner::Exec(dialog);
}

void CAboutDialogs::ShowLicences(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle("Licences");
    dialog.resize(640, 480);
    auto* layout = new QVBoxLayout(&dialog);
    auto* tabs = new QTabWidget(&dialog);
    // Each pair is a tab title and its text; the array order is the tab order.
    const std::pair<const char*, const char*> pages[] = {
        {"Notices", CLicenceTexts::Notices()},
        {"GNU GPL", CLicenceTexts::License()},
    };
    for (const auto& page : pages) {
        // Texts are decoded as UTF-8; no wrapping and a fixed-width font keep the licence text's
        // columns as written.
        auto* text = new QPlainTextEdit(QString::fromUtf8(page.second), tabs);
        text->setReadOnly(true);
        text->setLineWrapMode(QPlainTextEdit::NoWrap);
        text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        tabs->addTab(text, page.first);
    }
    layout->addWidget(tabs);
    auto* close = new QPushButton("Close", &dialog);
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Stretch 0 and right alignment keep Close at its natural size in the corner.
    layout->addWidget(close, 0, Qt::AlignRight);
    CDialogRunner::Exec(dialog);
}

void CAboutDialogs::ShowCredits(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle("Credits... Thank you to the following");
    auto* layout = new QVBoxLayout(&dialog);
    auto* group = new QGroupBox("Credits", &dialog);
    auto* g = new QVBoxLayout(group);
    // Each row is a caption and a value; the first row's empty value leaves its caption standing
    // alone.
    const char* lines[][2] = {
        {"Thank you to the Following....", ""},
        {"Programme Development:", "the ZelkaEditor developers"},
        {"Bfp file format", "worked out by the modding community"},
        {"Web Site:", "the community's modding pages"},
        {"Additional Thanks:", "everyone who tested track files and sent reports"},
    };
    for (auto& l : lines) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(l[0], group));
        row->addWidget(new QLabel(l[1], group));
        // The stretch pushes both labels to the left of the row.
        row->addStretch();
        g->addLayout(row);
    }
    layout->addWidget(group);
    auto* ok = new QPushButton("Thank You", &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(ok);
    CDialogRunner::Exec(dialog);
}
