#pragma once

#include "IPrompts.h"

#include <functional>
#include <utility>

class QWidget;

// The prompts of the editor: message boxes and the point editor.
class CQtPrompts : public IPrompts {
public:
    // parent gives the window the dialogs belong to (none when it is
    // empty or gives null).
    explicit CQtPrompts(std::function<QWidget*()> parent = nullptr) : m_Parent(std::move(parent)) {}

    void Message(const std::string& text) override;
    void Error(const std::string& text) override;
    bool YesNo(const std::string& text) override;
    bool EditPoint(CVertex& point, double& x, double& y, double& z) override;
    // "M3dInfoEditor" on an object info block.
    bool EditBlock(CM3dInfo& block, double& x, double& y, double& z) override;
    // "Import Selector" for the PPM import; a plain list for anything else.
    int ChooseFromList(const std::string& title, const std::vector<std::string>& items, int initial) override;

private:
    QWidget* Parent() const;

    std::function<QWidget*()> m_Parent;
};
