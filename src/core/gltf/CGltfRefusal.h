#pragma once

#include <string>
#include <utility>

// A glTF the import cannot map back whole: the reading stops, nothing is
// changed, and the message says what is wrong and what to do. Thrown inside
// the import only; CGltfImport::Read turns it into its error text.
class CGltfRefusal {
public:
    explicit CGltfRefusal(std::string message) : m_Message(std::move(message)) {}
    const std::string& Message() const { return m_Message; }

    [[noreturn]] static void Refuse(const std::string& message) { throw CGltfRefusal(message); }

private:
    std::string m_Message;
};
