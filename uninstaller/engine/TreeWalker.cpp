#include "TreeWalker.h"

namespace appinstaller {

namespace {

using Status = TreeBackEnd::Status;
using Folder = TreeBackEnd::Folder;

constexpr NativeChar kSeparator = NativeChar('/');

struct Frame
{
    Folder folder;
    TreeBackEnd::Identity identity;
    NativeString name;
    std::vector<TreeBackEnd::Entry> entries;
    std::size_t next = 0;
    // Something inside stays, so the folder itself stays too (and is not named: what stays inside is).
    bool keeps = false;
};

class Walk
{
public:
    Walk(TreeBackEnd &backEnd, const TreeWalker::Options &options, TreeWalker::Result *result)
        : m_backEnd(backEnd)
        , m_options(options)
        , m_result(result)
    { }

    ~Walk()
    {
        for (Frame &frame : m_stack)
            m_backEnd.close(&frame.folder);
        m_backEnd.close(&m_topParent);
    }

    void run(const NativeString &topPath)
    {
        Frame top;
        if (m_backEnd.openTop(topPath, &m_topParent, &top.folder, &m_topName) != Status::Done) {
            leave(NativeString());
            return;
        }
        m_result->opened = true;
        m_root = top.folder.identity;
        top.identity = top.folder.identity;
        if (!enter(std::move(top)))
            return;

        while (!m_stack.empty()) {
            Frame &frame = m_stack.back();
            if (frame.next < frame.entries.size()) {
                step(frame, std::move(frame.entries[frame.next++]));
                continue;
            }
            if (!finishTop())
                return;
        }
    }

private:
    // One entry of the folder on top of the stack.
    // Removes name as an entry; false when it turned out to be a real folder, to be walked instead.
    bool removedAsEntry(const Frame &frame, const TreeBackEnd::Entry &entry)
    {
        const NativeString &name = entry.name;
        const Status removed = m_backEnd.removeEntry(frame.folder, entry);
        if (removed == Status::IsAFolder)
            return false;
        if (removed != Status::Done && removed != Status::Gone)
            leave(relative(&name));
        return true;
    }

    void step(Frame &frame, TreeBackEnd::Entry entry)
    {
        if (entry.kind != TreeBackEnd::Kind::Folder && removedAsEntry(frame, entry))
            return;
        NativeString &name = entry.name;
        // Listed as a link: a real folder there now was put in its place, and is not the product's to walk.
        if (entry.kind == TreeBackEnd::Kind::Link) {
            leave(relative(&name));
            return;
        }
        // A folder swapped for a link or a file between the listing and here is removed as that entry.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (m_options.beforeEnter)
                m_options.beforeEnter(relative(&name));
            Frame child;
            const Status opened = m_backEnd.openChild(frame.folder, name, m_root, &child.folder);
            if (opened == Status::Done) {
                child.identity = child.folder.identity;
                child.name = std::move(name);
                enter(std::move(child));
                return;
            }
            if (opened == Status::Gone)
                return;
            if (opened != Status::NotAFolder) {
                leave(relative(&name));
                return;
            }
            if (removedAsEntry(frame, TreeBackEnd::Entry{name, TreeBackEnd::Kind::Unknown, 0}))
                return;
        }
        leave(relative(&name));
    }

    // Lists the folder and puts it on the stack; a folder that cannot be listed stays.
    bool enter(Frame frame)
    {
        if (m_backEnd.list(frame.folder, &frame.entries) != Status::Done) {
            const NativeString name = frame.name;
            m_backEnd.close(&frame.folder);
            if (m_stack.empty()) {
                leave(NativeString());
                return false;
            }
            leave(relative(&name));
            return true;
        }
        m_stack.push_back(std::move(frame));
        // Bounded handles: the shallowest open folder is closed and found again through its child later.
        if (m_stack.size() - m_firstOpen > m_options.maxOpenFolders && m_firstOpen + 1 < m_stack.size()) {
            m_backEnd.close(&m_stack[m_firstOpen].folder);
            ++m_firstOpen;
        }
        return true;
    }

    // The folder on top of the stack has no entry left to look at: remove it from its parent.
    bool finishTop()
    {
        Frame done = std::move(m_stack.back());
        m_stack.pop_back();
        if (done.keeps) {
            m_backEnd.close(&done.folder);
            if (m_stack.empty())
                return false;
            m_stack.back().keeps = true;
            return true;
        }
        if (m_stack.empty()) {
            const Status removed = m_backEnd.removeFolder(m_topParent, m_topName, done.folder);
            m_backEnd.close(&done.folder);
            if (removed == Status::Done || removed == Status::Gone)
                m_result->complete = m_result->leftCount == 0;
            else
                leave(NativeString());
            return false;
        }
        Frame &parent = m_stack.back();
        if (!parent.folder.isOpen()) {
            if (m_backEnd.reopenParent(done.folder, parent.identity, &parent.folder) != Status::Done) {
                // The tree was moved while it was walked: no handle reaches the rest safely.
                m_backEnd.close(&done.folder);
                abandon(&done.name);
                return false;
            }
            m_firstOpen = m_stack.size() - 1;
        }
        const Status removed = m_backEnd.removeFolder(parent.folder, done.name, done.folder);
        m_backEnd.close(&done.folder);
        if (removed != Status::Done && removed != Status::Gone)
            leave(relative(&done.name));
        return true;
    }

    // Everything still on the stack stays.
    void abandon(const NativeString *lost)
    {
        leave(relative(lost));
        while (!m_stack.empty()) {
            Frame &frame = m_stack.back();
            m_backEnd.close(&frame.folder);
            NativeString name = std::move(frame.name);
            m_stack.pop_back();
            leave(m_stack.empty() ? NativeString() : relative(&name));
        }
        m_firstOpen = 0;
    }

    // The path below the top of name, an entry of the folder on top of the stack (name null: that folder).
    NativeString relative(const NativeString *name) const
    {
        NativeString path;
        for (std::size_t i = 1; i < m_stack.size(); ++i) {
            if (!path.empty())
                path += kSeparator;
            path += m_stack[i].name;
        }
        if (name) {
            if (!path.empty())
                path += kSeparator;
            path += *name;
        }
        return path;
    }

    void leave(NativeString path)
    {
        if (!m_stack.empty())
            m_stack.back().keeps = true;
        ++m_result->leftCount;
        if (m_result->left.size() < m_options.maxReported)
            m_result->left.push_back(std::move(path));
    }

    TreeBackEnd &m_backEnd;
    const TreeWalker::Options &m_options;
    TreeWalker::Result *m_result;
    std::vector<Frame> m_stack;
    std::size_t m_firstOpen = 0;
    Folder m_topParent;
    NativeString m_topName;
    TreeBackEnd::Identity m_root;
};

} // namespace

TreeWalker::TreeWalker(TreeBackEnd &backEnd)
    : m_backEnd(backEnd)
{ }

TreeWalker::Result TreeWalker::remove(const NativeString &topPath, const Options &options) const
{
    Result result;
    Walk walk(m_backEnd, options, &result);
    walk.run(topPath);
    return result;
}

} // namespace appinstaller
