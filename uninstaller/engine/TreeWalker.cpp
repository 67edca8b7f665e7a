#include "TreeWalker.h"

namespace appinstaller {

namespace {

using Status = TreeBackEnd::Status;
using Folder = TreeBackEnd::Folder;
using Entry = TreeBackEnd::Entry;

constexpr NativeChar kSeparator = NativeChar('/');
// A folder that still holds entries the listing did not show (added meanwhile, or skipped by a listing that went
// on over removed entries) is listed again this many times before it is left.
constexpr int kMaxRelistings = 2;

// What the walk does with a folder, in this order.
enum class Phase {
    Listing, // every entry but what goes last
    Files, // the uninstaller's own folder: its files, after its folders
    Last, // the folder on the way to the uninstaller's own folder
    Proof, // the description in the top and in the uninstaller's own folder
    Finished, // the folder itself
};

struct Frame
{
    Folder folder;
    TreeBackEnd::Identity identity;
    NativeString name;
    TreeBackEnd::Position position = TreeBackEnd::Start;
    std::vector<Entry> batch;
    std::size_t next = 0;
    Phase phase = Phase::Listing;
    // On the way to the uninstaller's own folder: lastChild is the next folder on the way (empty in the own
    // folder itself).
    bool onOwnWay = false;
    NativeString lastChild;
    bool own = false;
    bool holdsProof = false;
    int relistings = 0;
    // Something inside stays, so the folder itself stays too (and is not named: what stays inside is).
    bool keeps = false;
};

std::vector<NativeString> components(const NativeString &path)
{
    std::vector<NativeString> result;
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = path.find(kSeparator, begin);
        if (end == NativeString::npos)
            end = path.size();
        if (end > begin)
            result.push_back(path.substr(begin, end - begin));
        begin = end + 1;
    }
    return result;
}

class Walk
{
public:
    Walk(TreeBackEnd &backEnd, const TreeWalker::Options &options, TreeWalker::Result *result)
        : m_backEnd(backEnd)
        , m_options(options)
        , m_result(result)
        , m_proof(TreeWalker::descriptionName())
    {
        if (options.ownFolder) {
            m_hasOwnFolder = true;
            m_ownWay = components(*options.ownFolder);
        }
    }

    ~Walk()
    {
        for (Frame &frame : m_stack)
            m_backEnd.close(&frame.folder);
        m_backEnd.close(&m_topParent);
    }

    void run(const NativeString &topPath)
    {
        Folder parent;
        Folder top;
        NativeString name;
        if (m_backEnd.openTop(topPath, &parent, &top, &name) != Status::Done) {
            m_backEnd.close(&parent);
            m_backEnd.close(&top);
            leave(NativeString());
            return;
        }
        run(parent, top, std::move(name));
    }

    void run(Folder parent, Folder top, NativeString name)
    {
        m_topParent = parent;
        m_topName = std::move(name);
        if (!top.isOpen()) {
            leave(NativeString());
            return;
        }
        m_result->opened = true;
        m_root = top.identity;
        Frame frame;
        frame.folder = top;
        frame.identity = top.identity;
        frame.onOwnWay = m_hasOwnFolder;
        enter(std::move(frame));

        while (!m_stack.empty()) {
            Frame &current = m_stack.back();
            if (current.next < current.batch.size()) {
                Entry entry = std::move(current.batch[current.next++]);
                if (!isDeferred(current, entry))
                    step(current, std::move(entry));
                continue;
            }
            if (!advance(current))
                return;
        }
    }

private:
    // Entries that go later than where the folder stands.
    bool isDeferred(const Frame &frame, const Entry &entry) const
    {
        if (frame.holdsProof && entry.name == m_proof)
            return true;
        if (!frame.lastChild.empty() && entry.name == frame.lastChild)
            return true;
        // The uninstaller's own folder: its folders first, then the rest (what its first listing left).
        if (frame.own)
            return frame.phase == Phase::Listing ? entry.kind != TreeBackEnd::Kind::Folder
                                                 : entry.kind == TreeBackEnd::Kind::Folder;
        return false;
    }

    // The next batch of the folder on top of the stack, or its next phase; false once the walk has ended.
    bool advance(Frame &frame)
    {
        switch (frame.phase) {
        case Phase::Listing:
        case Phase::Files: {
            frame.batch.clear();
            frame.next = 0;
            if (m_backEnd.list(frame.folder, frame.position, m_options.batch, &frame.batch, &frame.position)
                != Status::Done) {
                frame.batch.clear();
                leave(relative(nullptr));
                frame.phase = Phase::Finished;
                return true;
            }
            if (!frame.batch.empty())
                return true;
            if (frame.phase == Phase::Listing && frame.own) {
                frame.phase = Phase::Files;
                frame.position = TreeBackEnd::Start;
            } else {
                frame.phase = Phase::Last;
            }
            return true;
        }
        case Phase::Last:
            frame.phase = Phase::Proof;
            if (!frame.lastChild.empty())
                step(frame, Entry{frame.lastChild, TreeBackEnd::Kind::Folder, 0});
            return true;
        case Phase::Proof:
            frame.phase = Phase::Finished;
            if (frame.holdsProof)
                step(frame, Entry{m_proof, TreeBackEnd::Kind::Unknown, 0});
            return true;
        case Phase::Finished:
            break;
        }
        return finishTop();
    }

    // Removes name as an entry; false when it turned out to be a real folder, to be walked instead.
    bool removedAsEntry(const Frame &frame, const Entry &entry)
    {
        const NativeString &name = entry.name;
        const Status removed = m_backEnd.removeEntry(frame.folder, entry);
        if (removed == Status::IsAFolder)
            return false;
        if (removed == Status::Done) {
            if (m_options.afterRemove)
                m_options.afterRemove(relative(&name));
        } else if (removed != Status::Gone) {
            leave(relative(&name));
        }
        return true;
    }

    void step(Frame &frame, Entry entry)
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
                child.onOwnWay = frame.onOwnWay && !frame.lastChild.empty() && child.name == frame.lastChild;
                enter(std::move(child));
                return;
            }
            if (opened == Status::Gone)
                return;
            if (opened != Status::NotAFolder) {
                leave(relative(&name));
                return;
            }
            if (removedAsEntry(frame, Entry{name, TreeBackEnd::Kind::Unknown, 0}))
                return;
        }
        leave(relative(&name));
    }

    // Puts an open folder on the stack; it is listed as the walk comes to it.
    void enter(Frame frame)
    {
        const std::size_t depth = m_stack.size();
        if (frame.onOwnWay) {
            if (depth < m_ownWay.size())
                frame.lastChild = m_ownWay[depth];
            else
                frame.own = true;
        }
        frame.holdsProof = depth == 0 || frame.own;
        m_stack.push_back(std::move(frame));
        // Bounded handles: the shallowest open folder is closed and found again through its child later.
        if (m_stack.size() - m_firstOpen > m_options.maxOpenFolders && m_firstOpen + 1 < m_stack.size()) {
            Frame &closed = m_stack[m_firstOpen];
            m_backEnd.close(&closed.folder);
            // Nor does a closed folder keep what is left of its batch: its listing goes on from the entry
            // last taken, so that a deep tree of wide folders holds no more than the open folders' batches.
            if (closed.next > 0 && closed.batch[closed.next - 1].after != TreeBackEnd::Start) {
                closed.position = closed.batch[closed.next - 1].after;
                closed.batch.clear();
                closed.batch.shrink_to_fit();
                closed.next = 0;
            }
            ++m_firstOpen;
        }
    }

    // The folder on top of the stack has no entry left to look at: remove it from its parent.
    bool finishTop()
    {
        Frame &done = m_stack.back();
        if (done.keeps) {
            m_backEnd.close(&done.folder);
            m_stack.pop_back();
            if (m_stack.empty())
                return false;
            m_stack.back().keeps = true;
            return true;
        }
        const bool isTop = m_stack.size() == 1;
        if (!isTop) {
            const std::size_t parentIndex = m_stack.size() - 2;
            Frame &parent = m_stack[parentIndex];
            if (!parent.folder.isOpen()) {
                if (m_backEnd.reopenParent(done.folder, parent.identity, &parent.folder) != Status::Done) {
                    // The tree was moved while it was walked: no handle reaches the rest safely.
                    abandon();
                    return false;
                }
                m_firstOpen = parentIndex;
            }
        }
        const Folder &parentFolder = isTop ? m_topParent : m_stack[m_stack.size() - 2].folder;
        const Status removed = m_backEnd.removeFolder(parentFolder, isTop ? m_topName : done.name, done.folder);
        if (removed == Status::NotEmpty && done.relistings < kMaxRelistings) {
            ++done.relistings;
            done.phase = Phase::Listing;
            done.position = TreeBackEnd::Start;
            return true;
        }
        const bool gone = removed == Status::Done || removed == Status::Gone;
        // Built only when it is needed: a path as deep as the tree, for every folder, would cost its depth squared.
        const NativeString path = !gone || m_options.afterRemove ? relative(nullptr) : NativeString();
        m_backEnd.close(&done.folder);
        m_stack.pop_back();
        if (gone) {
            if (removed == Status::Done && m_options.afterRemove)
                m_options.afterRemove(path);
            if (isTop)
                m_result->complete = m_result->leftCount == 0;
        } else {
            leave(path);
        }
        return !m_stack.empty();
    }

    // Everything still on the stack stays.
    void abandon()
    {
        while (!m_stack.empty()) {
            leave(relative(nullptr));
            m_backEnd.close(&m_stack.back().folder);
            m_stack.pop_back();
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
    const NativeString m_proof;
    bool m_hasOwnFolder = false;
    std::vector<NativeString> m_ownWay;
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

TreeWalker::Result TreeWalker::remove(TreeBackEnd::Folder parent, TreeBackEnd::Folder top, const NativeString &name,
                                      const Options &options) const
{
    Result result;
    Walk walk(m_backEnd, options, &result);
    walk.run(parent, top, name);
    return result;
}

NativeString TreeWalker::descriptionName()
{
    static const char kName[] = "AppConfig.xml";
    return NativeString(kName, kName + sizeof kName - 1);
}

} // namespace appinstaller
