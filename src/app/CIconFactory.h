#pragma once

#include <QIcon>

// The program's pictures, drawn at start-up: the seven icons of the object
// tree and the toolbar buttons.
class CIconFactory {
public:
    static const int kTreeIcons = 7;
    // Icon index of the object tree (0 root, 1 info, 2 file, 3 face,
    // 4 texture, 5 point, 6 spare).
    static QIcon TreeIcon(int index);
    // Toolbar picture of a command; a null icon when it has none.
    static QIcon CommandIcon(int id);
    static QIcon AppIcon();
};
