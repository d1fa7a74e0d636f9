/*
 * Implements the shared move lists, the lazily composed origins and the score arithmetic on lines
 * declared in Search/Path.h and Search/PathExtras.h. Seq and Orig both point at cells placed by
 * placement new into memory from a per-type CellPool; copying adds a reference, and the last
 * release hands the cell back to the calling thread's free list. Seq cells form singly linked
 * lists whose tails are shared, and each cell stores the length from itself to the end, so size()
 * is constant time. Orig cells hold two child origins by value, which forms a tree that
 * appendOrigText walks only when text is asked for. The Path operators build new lines from these
 * pieces without copying moves or text.
 */
#include "Search/Path.h"
#include "Search/PathExtras.h"

#include <cstddef>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "Struct/IntegerOps.h"

namespace path_detail {

// One list node, counted by every Seq that points at it and by the cell before it in any list.
struct SeqCell {
    uint32_t refs;
    int32_t len;  // moves from this cell to the end of the list
    Move move;
    SeqCell* next;
};

// One composition node; a and b are held by value, so each keeps its own reference to any cell
// beneath it, and b stays empty for OnlyScore.
struct OrigCell {
    enum Op : uint8_t { Plus, OnlyScore, Combine };
    uint32_t refs;
    Op op;
    Orig a;
    Orig b;
};

}  // namespace path_detail

namespace {

using path_detail::OrigCell;
using path_detail::SeqCell;

// Recycles cells of one type. Each thread keeps its own free list, so taking and returning a cell
// is a pointer swap; the cells themselves come in chunks from one process-wide store, to which a
// thread hands its free cells back when it ends, so the memory stays bounded by the cells in use.
template <class T> class CellPool {
    // A free slot reuses its own storage as the link to the next free slot, so the free lists cost
    // no extra memory.
    union Slot {
        Slot* next;
        alignas(T) unsigned char raw[sizeof(T)];
    };
    static constexpr int chunkSlots = 1024;
    static constexpr int refillSlots = 256;

    struct Store {
        std::mutex m;
        Slot* free = nullptr;
        std::vector<Slot*> chunks;  // owned for the life of the process
    };
    static Store& store() {
        static Store* s = new Store;  // never destroyed: thread-local caches may return cells at exit
        return *s;
    }

    struct Local {
        Slot* free = nullptr;
        // Walks to the end of this thread's list, then splices the whole list onto the front of
        // the store's list under the lock.
        ~Local() {
            if (free == nullptr) return;
            Slot* last = free;
            while (last->next != nullptr) last = last->next;
            Store& s = store();
            std::lock_guard<std::mutex> lock(s.m);
            last->next = s.free;
            s.free = free;
            free = nullptr;
        }
    };
    static Local& local() {
        thread_local Local l;
        return l;
    }

    static void refill(Local& l) {
        Store& s = store();
        std::lock_guard<std::mutex> lock(s.m);
        // A new chunk is allocated only when the store has no free slots left; chunks are never
        // freed, only recycled.
        if (s.free == nullptr) {
            Slot* chunk = new Slot[chunkSlots];
            s.chunks.push_back(chunk);
            for (int i = 0; i < chunkSlots - 1; ++i) chunk[i].next = &chunk[i + 1];
            chunk[chunkSlots - 1].next = nullptr;
            s.free = chunk;
        }
        Slot* first = s.free;
        Slot* last = first;
        // Hands over at most refillSlots slots, or fewer when the store's list is shorter.
        for (int i = 1; i < refillSlots && last->next != nullptr; ++i) last = last->next;
        s.free = last->next;
        last->next = nullptr;
        l.free = first;
    }

public:
    // Returns raw, unconstructed storage; the caller constructs the cell in it with placement new.
    static void* take() {
        Local& l = local();
        if (l.free == nullptr) refill(l);
        Slot* s = l.free;
        l.free = s->next;
        return s->raw;
    }
    // The object must already be destroyed; the slot joins the free list of the thread that calls
    // give.
    static void give(void* p) {
        Local& l = local();
        Slot* s = reinterpret_cast<Slot*>(p);
        s->next = l.free;
        l.free = s;
    }
};

using SeqPool = CellPool<SeqCell>;
using OrigPool = CellPool<OrigCell>;

// Iterative rather than recursive: each cell whose count drops to zero frees its successor in
// turn, and the walk stops at the first cell that is still shared. SeqCell has a trivial
// destructor, so no destructor call is needed.
void releaseSeq(SeqCell* c) noexcept {
    while (c != nullptr && --c->refs == 0) {
        SeqCell* next = c->next;
        SeqPool::give(c);
        c = next;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Seq

Seq::Seq(std::span<const Move> moves) {
    // Builds from the last move backwards so that moves[0] ends up at the head; each cons shares
    // the list built so far.
    for (std::size_t i = moves.size(); i-- > 0;) *this = cons(moves[i], *this);
}

Seq::Seq(const Seq& o) noexcept : cell_(o.cell_) {
    if (cell_ != nullptr) ++cell_->refs;
}

// Adding the reference before releasing keeps the cell alive when both sides already share it,
// self-assignment included.
Seq& Seq::operator=(const Seq& o) noexcept {
    if (o.cell_ != nullptr) ++o.cell_->refs;
    releaseSeq(cell_);
    cell_ = o.cell_;
    return *this;
}

Seq& Seq::operator=(Seq&& o) noexcept {
    if (this != &o) {
        releaseSeq(cell_);
        cell_ = o.cell_;
        o.cell_ = nullptr;
    }
    return *this;
}

Seq::~Seq() { releaseSeq(cell_); }

Seq Seq::cons(Move m, const Seq& tail) {
    // The new cell takes the tail's head as its next, so the head gains one reference from this
    // cell; len is one more than the tail's, e.g. 3 on a tail of 2.
    SeqCell* c = new (SeqPool::take()) SeqCell{1, tail.size() + 1, m, tail.cell_};
    if (tail.cell_ != nullptr) ++tail.cell_->refs;
    return Seq(c);
}

int Seq::size() const { return cell_ == nullptr ? 0 : cell_->len; }

// Reads through a null pointer when the list is empty.
Move Seq::front() const { return cell_->move; }

Seq Seq::tail() const {
    // Shares the next cell instead of copying, adding the reference that the returned Seq owns.
    if (cell_ == nullptr || cell_->next == nullptr) return Seq{};
    ++cell_->next->refs;
    return Seq(cell_->next);
}

std::vector<Move> Seq::toVector() const {
    std::vector<Move> v;
    v.reserve(static_cast<std::size_t>(size()));
    for (const SeqCell* c = cell_; c != nullptr; c = c->next) v.push_back(c->move);
    return v;
}

// Equal sizes let the loop stop as soon as both pointers reach the same cell, because a shared
// tail is equal to itself: cons(x, t) against cons(y, t) compares only x and y.
bool Seq::operator==(const Seq& o) const {
    if (size() != o.size()) return false;
    const SeqCell* a = cell_;
    const SeqCell* b = o.cell_;
    for (; a != nullptr && a != b; a = a->next, b = b->next)
        if (!(a->move == b->move)) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Orig

Orig Orig::label(const char* text) {
    // Only the pointer is kept; the text is never copied.
    Orig o;
    o.kind_ = Label;
    o.label_ = text;
    return o;
}

Orig Orig::labelNum(const char* text, int32_t n) {
    Orig o;
    o.kind_ = LabelNum;
    o.num_ = n;
    o.label_ = text;
    return o;
}

Orig Orig::composite(uint8_t op, const Orig& a, const Orig& b) {
    Orig o;
    o.kind_ = Composite;
    // The cell copies a and b, adding one reference to any composite cell they hold.
    o.cell_ = new (OrigPool::take()) OrigCell{1, static_cast<OrigCell::Op>(op), a, b};
    return o;
}

Orig Orig::plus(const Orig& a, const Orig& b) { return composite(OrigCell::Plus, a, b); }
Orig Orig::onlyScoreFrom(const Orig& a) { return composite(OrigCell::OnlyScore, a, Orig{}); }
Orig Orig::combine(const Orig& a, const Orig& b) { return composite(OrigCell::Combine, a, b); }

Orig::Orig(const Orig& o) noexcept : kind_(o.kind_), num_(o.num_) {
    if (kind_ == Composite) {
        cell_ = o.cell_;
        ++cell_->refs;
    } else {
        label_ = o.label_;
    }
}

// The source is left as None so that its destructor releases nothing.
Orig::Orig(Orig&& o) noexcept : kind_(o.kind_), num_(o.num_) {
    if (kind_ == Composite)
        cell_ = o.cell_;
    else
        label_ = o.label_;
    o.kind_ = None;
    o.label_ = nullptr;
}

// The self check is needed because release() clears kind_, which would lose a label.
Orig& Orig::operator=(const Orig& o) noexcept {
    if (this == &o) return *this;
    if (o.kind_ == Composite) ++o.cell_->refs;
    release();
    kind_ = o.kind_;
    num_ = o.num_;
    if (kind_ == Composite)
        cell_ = o.cell_;
    else
        label_ = o.label_;
    return *this;
}

Orig& Orig::operator=(Orig&& o) noexcept {
    if (this == &o) return *this;
    release();
    kind_ = o.kind_;
    num_ = o.num_;
    if (kind_ == Composite)
        cell_ = o.cell_;
    else
        label_ = o.label_;
    o.kind_ = None;
    o.label_ = nullptr;
    return *this;
}

Orig::~Orig() { release(); }

// The pool gives back raw memory, so the cell is destroyed explicitly first; this releases a and
// b, which may free cells further down the tree.
void Orig::release() noexcept {
    if (kind_ == Composite && --cell_->refs == 0) {
        OrigCell* c = cell_;
        c->~OrigCell();
        OrigPool::give(c);
    }
    kind_ = None;
    label_ = nullptr;
}

// Recursion depth equals the nesting of compositions; e.g. plus(label("x"), labelNum("s: ", -3))
// yields "x + s: -3".
void appendOrigText(const Orig& o, std::string& out) {
    switch (o.kind_) {
    case Orig::None:
        return;
    case Orig::Label:
        out += o.label_;
        return;
    case Orig::LabelNum:
        out += o.label_;
        out += std::to_string(o.num_);
        return;
    case Orig::Composite:
        break;
    }
    const OrigCell& c = *o.cell_;
    switch (c.op) {
    case OrigCell::Plus:
        appendOrigText(c.a, out);
        out += " + ";
        appendOrigText(c.b, out);
        return;
    case OrigCell::OnlyScore:
        out += "onlyScore from ";
        appendOrigText(c.a, out);
        return;
    case OrigCell::Combine:
        out += "(";
        appendOrigText(c.a, out);
        out += ") <+> (";
        appendOrigText(c.b, out);
        out += ")";
        return;
    }
}

std::string origText(const Orig& o) {
    std::string s;
    appendOrigText(o, s);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Path arithmetic

namespace {
// The sum keeps the line that was searched deeper; a's on equal depths.
Path sumWith(const Path& a, const Path& b, int32_t score) {
    // On equal depths a is kept, e.g. a at depth 4 and b at depth 4 give a's moves.
    const Path& deeper = b.pathDepth > a.pathDepth ? b : a;
    return Path{score, deeper.pathDepth, deeper.pathMoves, Orig::plus(a.pathOrig, b.pathOrig)};
}
Orig fromIntegerOrig() { return Orig::label("fromInteger"); }
Path sumWithNumber(const Path& a, int32_t score) {
    // A line of negative depth contributes no moves and depth 0: a at depth -1 plus 5 gives depth
    // 0 and an empty list.
    if (a.pathDepth < 0) return Path{score, 0, Seq{}, Orig::plus(a.pathOrig, fromIntegerOrig())};
    return Path{score, a.pathDepth, a.pathMoves, Orig::plus(a.pathOrig, fromIntegerOrig())};
}
}  // namespace

Path operator-(const Path& a) { return Path{wrapNeg(a.pathScore), a.pathDepth, a.pathMoves, a.pathOrig}; }
// Negates in place and moves the line out, so its moves and origin are not copied.
Path operator-(Path&& a) {
    a.pathScore = wrapNeg(a.pathScore);
    return std::move(a);
}
Path operator-(const Path& a, int32_t n) { return sumWithNumber(a, wrapSub(a.pathScore, n)); }
Path operator+(const Path& a, int32_t n) { return sumWithNumber(a, wrapAdd(a.pathScore, n)); }
Path onlyScore(const Path& p) { return Path{p.pathScore, 0, Seq{}, Orig::onlyScoreFrom(p.pathOrig)}; }

// The rest, declared in Search/PathExtras.h.
const Path& pathMax(const Path& a, const Path& b) { return a.pathScore > b.pathScore ? a : b; }
const Path& pathMin(const Path& a, const Path& b) { return a.pathScore <= b.pathScore ? a : b; }
Path pathFromInteger(int32_t n) { return Path{n, 0, Seq{}, fromIntegerOrig()}; }
Path operator+(const Path& a, const Path& b) { return sumWith(a, b, wrapAdd(a.pathScore, b.pathScore)); }
Path operator-(const Path& a, const Path& b) { return sumWith(a, b, wrapSub(a.pathScore, b.pathScore)); }
// The negation wraps, so a score of INT32_MIN stays negative.
Path pathAbs(const Path& a) { return a.pathScore >= 0 ? a : -a; }
Path pathSignum(const Path& a) {
    return Path{a.pathScore > 0 ? 1 : (a.pathScore < 0 ? -1 : 0), a.pathDepth, a.pathMoves, a.pathOrig};
}
Path pathMultiply(const Path&, const Path&) { fatalError("Path multiplication!"); }
// Only the score comes from b; its moves and depth are dropped.
Path combineLines(const Path& a, const Path& b) {
    return Path{b.pathScore, a.pathDepth, a.pathMoves, Orig::combine(a.pathOrig, b.pathOrig)};
}

// ---------------------------------------------------------------------------------------------
// Text forms

std::string seqText(const Seq& s) {
    const std::vector<Move> v = s.toVector();
    return "Seq {unseq = " + showMoveList(v, "") + "}";
}

std::string pathText(const Path& p) {
    std::string t = "Path {pathScore = ";
    t += std::to_string(p.pathScore);
    t += ", pathDepth = ";
    t += std::to_string(p.pathDepth);
    t += ", pathMoves = ";
    t += seqText(p.pathMoves);
    t += ", pathOrig = \"";
    // Backslashes and double quotes are escaped, so an origin a"b prints as a\"b.
    for (char ch : origText(p.pathOrig)) {
        if (ch == '"' || ch == '\\') t += '\\';
        t += ch;
    }
    t += "\"}";
    return t;
}
