#include "CCliContext.h"

#include "CBfa.h"
#include "CBfp.h"
#include "CCoreServices.h"
#include "CFileSetWriter.h"
#include "IPrompts.h"

#include <algorithm>

namespace {
// Holds the boxes that a save shows while it runs. A save that fails shows
// one with the program's words, the file and the reason: the tool says that
// once, as the error. Other boxes go on to the prompts in use.
class CSaveBoxes : public IPrompts {
public:
    CSaveBoxes() : m_Outer(CCoreServices::Prompts()) { CCoreServices::SetPrompts(this); }
    ~CSaveBoxes() override { CCoreServices::SetPrompts(&m_Outer); }
    CSaveBoxes(const CSaveBoxes&) = delete;
    CSaveBoxes& operator=(const CSaveBoxes&) = delete;

    void Message(const std::string& text) override { m_Boxes.push_back(text); }
    void Error(const std::string& text) override { m_Outer.Error(text); }
    bool YesNo(const std::string& text) override { return m_Outer.YesNo(text); }

    // The boxes shown so far go on but the last, the failure's: it comes
    // back as one line with the reason, "WORDS: FILE AND REASON" (or the
    // reason alone when the save showed no box).
    std::string Failure(const std::string& error)
    {
        std::string line = error;
        if (!m_Boxes.empty()) {
            std::string box = m_Boxes.back();
            m_Boxes.pop_back();
            // The box's first line is the program's words; the rest, when
            // there is any, names the file and the reason.
            const bool hasReason = !error.empty() && box.find(error) != std::string::npos;
            const std::size_t cut = box.find('\n');
            if (cut != std::string::npos)
                box.replace(cut, 1, ": ");
            std::replace_if(
                box.begin(), box.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
            line = hasReason || error.empty() ? box : box + ": " + error;
        }
        PassOn();
        return line;
    }
    void PassOn()
    {
        for (const std::string& box : m_Boxes)
            m_Outer.Message(box);
        m_Boxes.clear();
    }

private:
    IPrompts& m_Outer;
    std::vector<std::string> m_Boxes;
};
} // namespace

bool SaveOrTell(CCliContext& ctx, const std::function<bool(std::string*)>& save)
{
    std::string error;
    std::string failure;
    bool saved;
    {
        CSaveBoxes boxes;
        saved = save(&error);
        if (saved)
            boxes.PassOn();
        else
            failure = boxes.Failure(error);
    }
    if (!saved)
        ctx.err << "error: " << failure << std::endl;
    return saved;
}

bool SaveWithBackup(const std::string& path, CCliContext& ctx, const std::function<bool(std::string*)>& save)
{
    const CFileBackups::Result r = ctx.backups.Keep(path);
    if (r.status == CFileBackups::Status::Failed) {
        ctx.err << "error: " << r.message << "; " << path << " is left as it was" << std::endl;
        return false;
    }
    if (!SaveOrTell(ctx, save)) {
        ctx.backups.Withdraw(path, r);
        return false;
    }
    if (!r.message.empty())
        ctx.out << r.message << "\n";
    return true;
}

bool WriteSet(CFileSetWriter& set, std::string* error)
{
    if (set.Write())
        return true;
    const CFileSetWriter::File* failed = set.Failure();
    std::string why = failed ? failed->error : std::string("cannot write the files");
    if (failed && failed->state == CFileSetWriter::State::NoBackup)
        why = "no backup of " + failed->path + " could be kept (" + failed->error + "); nothing written";
    else if (failed && failed->state == CFileSetWriter::State::RenameFailed)
        why += set.AnyPlaced() ? std::string("; only part of the set was put in place, the backups of the files "
                                             "replaced are in their folders' ") +
                                     CFileBackups::FolderName()
                               : std::string("; nothing written");
    if (error)
        *error = why;
    return false;
}

std::vector<std::string> LoadWarningsOf(const CBfp& bigFile) { return bigFile.LoadWarnings(); }

std::vector<std::string> LoadWarningsOf(const CBfa& archive)
{
    if (archive.IsComplete())
        return {};
    return {"ends early; only the whole images and rows in it are kept"};
}
