#include "CAboutDialogs.h"

#include "CDialogRunner.h"
#include "CIconFactory.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void CAboutDialogs::ShowAbout(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle("About ZelkaEditor");
    auto* layout = new QHBoxLayout(&dialog);
    auto* icon = new QLabel(&dialog);
    icon->setPixmap(CIconFactory::AppIcon().pixmap(32, 32));
    layout->addWidget(icon);
    layout->addWidget(new QLabel("Zelka Editor Version 0.13", &dialog));
    auto* ok = new QPushButton("OK", &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(ok);
    CDialogRunner::Exec(dialog);
}

void CAboutDialogs::ShowCredits(QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle("Credits... Thank you to the following");
    auto* layout = new QVBoxLayout(&dialog);
    auto* group = new QGroupBox("Credits", &dialog);
    auto* g = new QVBoxLayout(group);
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
