#pragma once

#include "IPrompts.h"

#include <string>
#include <vector>

// Prompts that record every message and answer questions from a script.
class CRecordingPrompts : public IPrompts {
public:
    CRecordingPrompts();
    ~CRecordingPrompts() override;

    void Message(const std::string& text) override { messages.push_back(text); }
    void Error(const std::string& text) override { errors.push_back(text); }
    bool YesNo(const std::string& text) override
    {
        questions.push_back(text);
        return yesAnswer;
    }
    bool EditPoint(CVertex&, double& x, double& y, double& z) override;
    bool EditBlock(CM3dInfo&, double& x, double& y, double& z) override;
    int ChooseFromList(const std::string&, const std::vector<std::string>&, int initial) override
    {
        return chooseAnswer < -1 ? initial : chooseAnswer;
    }

    std::vector<std::string> messages;
    std::vector<std::string> errors;
    std::vector<std::string> questions;
    bool yesAnswer = false;
    int chooseAnswer = -2; // below -1: keep the initial choice
    // Answer of the point and block editors: false cancels, true gives the
    // values below.
    bool editAccept = false;
    double editX = 0, editY = 0, editZ = 0;
};
