#pragma once

// The busy cursor for as long as it lives: opening and saving a track and
// other work that keeps the program from answering the mouse. Nested ones
// add up; the last to go restores the cursor.
class CBusyCursor {
public:
    CBusyCursor();
    ~CBusyCursor();
    CBusyCursor(const CBusyCursor&) = delete;
    CBusyCursor& operator=(const CBusyCursor&) = delete;

private:
    bool m_Set = false;
};
