/*
 * Collects what the standard streams write in a reserve area and, at each overflow or sync, hands
 * the pending text to the output window while keeping a running copy of everything with CRLF line
 * ends. The reserve is either given through setbuf before the first write or allocated by the
 * first overflow (kReserve bytes, then owned and freed here). The put area stops one byte short of
 * the reserve's end, so overflow can always store the character it is given. No get area is ever
 * set up, so reading only ever yields end of file.
 */
#include "mfc_streambuf.h"
#include "COutputText.h"

#include <cstdio>

mfc_streambuf::mfc_streambuf(QPlainTextEdit* output) : m_Output(output) {}

mfc_streambuf::~mfc_streambuf()
{
    // Only a reserve that overflow allocated is deleted; a buffer passed to setbuf stays the
    // caller's.
    if (m_OwnsReserve)
        delete[] m_Reserve;
}

std::streambuf* mfc_streambuf::setbuf(char* buffer, std::streamsize length)
{
    // Once a reserve exists, a new buffer is refused, so pending text is never cut loose from its
    // storage.
    if (m_Reserve) {
        std::printf("mfc_streambuf::Base exists\n");
        return nullptr;
    }
    // A buffer of one byte or less is ignored, since the put area needs a spare byte; overflow
    // then allocates its own.
    if (buffer && length > 1) {
        m_Reserve = buffer;
        m_ReserveSize = static_cast<int>(length);
        m_OwnsReserve = false;
    }
    // Clearing both areas makes the next write call overflow, which sets the put area up over the
    // reserve.
    setp(nullptr, nullptr);
    setg(nullptr, nullptr, nullptr);
    return this;
}

int mfc_streambuf::sync()
{
    if (gptr() && gptr() < egptr())
        return -1;
    // Pending output is pushed through overflow(eof), which passes it on without adding a
    // character; only an eof result counts as failure.
    if (pptr() && pptr() > pbase())
        return traits_type::eq_int_type(overflow(traits_type::eof()), traits_type::eof()) ? -1 : 0;
    return 0;
}

mfc_streambuf::int_type mfc_streambuf::underflow()
{
    std::printf("mfc_streambuf::Underflow called\n");
    return traits_type::eof();
}

mfc_streambuf::int_type mfc_streambuf::overflow(int_type c)
{
    if (!m_Reserve) {
        m_Reserve = new (std::nothrow) char[kReserve];
        if (!m_Reserve) {
            std::printf("mfc_streambuf::overflow, no holding area\n");
            return traits_type::eof();
        }
        m_ReserveSize = kReserve;
        m_OwnsReserve = true;
    }
    if (gptr() && gptr() < egptr())
        return traits_type::eof();
    setg(nullptr, nullptr, nullptr);
    // On the first call the put area is empty at the reserve's start, so n is 0 and only c, if
    // any, is passed on.
    if (!pbase())
        setp(m_Reserve, m_Reserve);

    // For example, "ab\n" pending and c = 'x' gives n = 4: m_Text gains "ab\r\nx" and the window
    // gets "ab\nx".
    std::ptrdiff_t n = pptr() - pbase();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        // The put area ends one byte before the reserve area, so c fits.
        *pptr() = traits_type::to_char_type(c);
        ++n;
    }
    // The new text: up to the first NUL of the pending characters.
    std::string shown;
    shown.reserve(static_cast<std::size_t>(n));
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        char ch = pbase()[i];
        if (ch == '\0')
            break;
        if (ch == '\n')
            m_Text += "\r\n";
        else
            m_Text += ch;
        shown += ch;
    }
    if (COutputText* window = COutputText::For(m_Output))
        window->Append(shown);
    // The full reserve minus one byte is writable again, 511 of the 512 allocated bytes.
    setp(m_Reserve, m_Reserve + m_ReserveSize - 1);
    return traits_type::eq_int_type(c, traits_type::eof()) ? 0 : c;
}
