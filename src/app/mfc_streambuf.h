#pragma once

#include <streambuf>
#include <string>

class QPlainTextEdit;

// The output window's stream buffer: the standard output and error streams
// are re-seated onto it, and what they write appears in the output window.
// Each flush hands only the new text to the window (COutputText), which
// shows each line in one piece.
class mfc_streambuf : public std::streambuf {
public:
    explicit mfc_streambuf(QPlainTextEdit* output);
    ~mfc_streambuf() override;

    mfc_streambuf(const mfc_streambuf&) = delete;
    mfc_streambuf& operator=(const mfc_streambuf&) = delete;

    // Everything written so far, each line feed as a carriage return and
    // line feed pair.
    const std::string& Text() const { return m_Text; }

protected:
    int sync() override;
    std::streambuf* setbuf(char* buffer, std::streamsize length) override;
    int_type overflow(int_type c) override;
    int_type underflow() override;

private:
    static const int kReserve = 512;
    char* m_Reserve = nullptr;
    bool m_OwnsReserve = false;
    int m_ReserveSize = 0;
    std::string m_Text;
    QPlainTextEdit* m_Output;
};
