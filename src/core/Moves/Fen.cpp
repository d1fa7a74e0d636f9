#include "Moves/Fen.h"

#include <array>
#include <cstdint>
#include <optional>

#include "Hash/Zobrist.h"
#include "Moves/Board.h"

namespace {

// Fixed texts: the system's exact fatal-error messages of a FEN with too few fields or a bad side to move,
// which the tests compare byte for byte. The locations in them ("Moves\Board:63:11-56") are part of the text
// and name no line of this tree.
constexpr char tooFewWordsText[] =
    "Moves\\Board:63:11-56: Irrefutable pattern failed for pattern fen1 : fen2 : fen3 : fen4 : fen5 : _\n";
constexpr char badSideText[] = "Moves\\Board:(67,25)-(69,40): Non-exhaustive patterns in case\n";

// One decoded character of the text; a byte that is not valid UTF-8 is one character of its own.
struct CodePoint {
    char32_t value;
    std::size_t length;
};

CodePoint decodeAt(std::string_view s, std::size_t i) {
    constexpr char32_t invalid = 0xFFFD;
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {b0, 1};
    std::size_t extra = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) extra = 1, cp = b0 & 0x1F;
    else if ((b0 & 0xF0) == 0xE0) extra = 2, cp = b0 & 0x0F;
    else if ((b0 & 0xF8) == 0xF0) extra = 3, cp = b0 & 0x07;
    else return {invalid, 1};
    if (s.size() - i <= extra) return {invalid, 1};
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return {invalid, 1};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, 1 + extra};
}

// White space as the standard character classification has it: the ASCII blanks and controls
// 9 to 13, the no-break space and the other Unicode space separators.
bool isWhiteSpace(char32_t c) {
    return c == U' ' || (c >= 9 && c <= 13) || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

// The first five words of the text, and how many words there are (up to six: more are ignored).
struct Words {
    std::array<std::string_view, 5> w;
    int count = 0;
};

Words splitWords(std::string_view s) {
    Words r;
    std::size_t i = 0;
    while (i < s.size() && r.count < 6) {
        CodePoint c = decodeAt(s, i);
        if (isWhiteSpace(c.value)) {
            i += c.length;
            continue;
        }
        const std::size_t start = i;
        while (i < s.size()) {
            c = decodeAt(s, i);
            if (isWhiteSpace(c.value)) break;
            i += c.length;
        }
        if (r.count < 5) r.w[r.count] = s.substr(start, i - start);
        ++r.count;
    }
    return r;
}

struct Placement {
    int square;
    Color color;
    Piece piece;
};

std::optional<Placement> pieceOfLetter(char32_t c) {
    switch (c) {
        case U'P': return Placement{0, White, Pawn};
        case U'R': return Placement{0, White, Rook};
        case U'N': return Placement{0, White, Knight};
        case U'B': return Placement{0, White, Bishop};
        case U'Q': return Placement{0, White, Queen};
        case U'K': return Placement{0, White, King};
        case U'p': return Placement{0, Black, Pawn};
        case U'r': return Placement{0, Black, Rook};
        case U'n': return Placement{0, Black, Knight};
        case U'b': return Placement{0, Black, Bishop};
        case U'q': return Placement{0, Black, Queen};
        case U'k': return Placement{0, Black, King};
        default: return std::nullopt;
    }
}

std::string squareName(int sq) {
    return std::string{static_cast<char>('a' + sq % 8), static_cast<char>('1' + sq / 8)};
}

std::string colorName(Color c) { return c == White ? "White" : "Black"; }

struct WalkedBoard {
    std::array<Placement, 64> placed;
    int count = 0;
    std::array<std::optional<Placement>, 64> at;
};

// Walks the piece placement from a8 rank by rank. Any character that is neither a piece letter nor a
// digit ends a rank (normally "/"); after the first rank such a character ends the walk, so a
// trailing "/" and anything behind it are ignored. A rank must hold exactly eight squares: a shorter
// or longer one would shift every later rank, put men off the board or two men on one square.
std::string walkBoard(std::string_view fen1, WalkedBoard& board) {
    int rank = 7;
    int file = 0;
    for (std::size_t i = 0; i < fen1.size();) {
        const CodePoint c = decodeAt(fen1, i);
        i += c.length;
        if (const auto piece = pieceOfLetter(c.value)) {
            if (file >= 8) return "Bad FEN board: rank " + std::to_string(rank + 1) + " holds more than 8 squares";
            Placement pl = *piece;
            pl.square = rank * 8 + file;
            board.placed[board.count++] = pl;
            board.at[pl.square] = pl;
            ++file;
        } else if (c.value >= U'0' && c.value <= U'9') {
            file += static_cast<int>(c.value - U'0');
            if (file > 8) return "Bad FEN board: rank " + std::to_string(rank + 1) + " holds more than 8 squares";
        } else {
            if (file != 8)
                return "Bad FEN board: rank " + std::to_string(rank + 1) + " holds " + std::to_string(file) +
                       " squares, not 8";
            if (rank == 0) return {};
            --rank;
            file = 0;
        }
    }
    if (file == 8) {
        if (rank == 0) return {};
        return "Bad FEN board: " + std::to_string(8 - rank) + " ranks, not 8";
    }
    if (file != 0)
        return "Bad FEN board: rank " + std::to_string(rank + 1) + " holds " + std::to_string(file) + " squares, not 8";
    return "Bad FEN board: " + std::to_string(7 - rank) + " ranks, not 8";
}

// A board that no game can reach in this form: the kings, pawns on the back ranks, too many men.
std::string checkMen(const WalkedBoard& board) {
    std::array<int, 2> kings{0, 0};
    std::array<int, 2> men{0, 0};
    for (int i = 0; i < board.count; ++i) {
        const Placement& pl = board.placed[i];
        ++men[pl.color];
        if (pl.piece == King) ++kings[pl.color];
        if (pl.piece == Pawn && (pl.square < 8 || pl.square >= 56))
            return "Bad FEN board: a pawn stands on " + squareName(pl.square) + ", on the first or last rank";
    }
    for (Color c : {White, Black}) {
        if (kings[c] != 1)
            return "Bad FEN board: " + colorName(c) + " has " + std::to_string(kings[c]) + " kings, not 1";
        // More men than a side starts with would overrun the fixed move lists of the search.
        if (men[c] > 16)
            return "Bad FEN board: " + colorName(c) + " has " + std::to_string(men[c]) + " men, more than 16";
    }
    return {};
}

bool holds(const WalkedBoard& board, int sq, Color c, Piece p) {
    const auto& pl = board.at[sq];
    return pl && pl->color == c && pl->piece == p;
}

// Half-move clock modulo 256: the number read as a signed 32-bit integer keeps its low byte, so
// every digit counts and the value never overflows here.
std::optional<uint64_t> clockBits(std::string_view w) {
    std::size_t i = 0;
    const bool negative = !w.empty() && w[0] == '-';
    if (negative) i = 1;
    if (i == w.size()) return std::nullopt;
    uint32_t v = 0;
    for (; i < w.size(); ++i) {
        if (w[i] < '0' || w[i] > '9') return std::nullopt;
        v = v * 10 + static_cast<uint32_t>(w[i] - '0');
    }
    if (negative) v = 0u - v;
    return (static_cast<uint64_t>(v) << 8) & halfMoveClockMask;
}

}  // namespace

FenResult fenToPosition(std::string_view text) {
    FenResult r{emptyPos, {}};
    const Words words = splitWords(text);
    if (words.count < 4) {
        r.error = tooFewWordsText;
        return r;
    }
    WalkedBoard board;
    if (std::string e = walkBoard(words.w[0], board); !e.empty()) {
        r.error = std::move(e);
        return r;
    }
    if (std::string e = checkMen(board); !e.empty()) {
        r.error = std::move(e);
        return r;
    }
    MyPos& p = r.pos;
    for (int i = 0; i < board.count; ++i) changeSquareInPlace(board.placed[i].square, board.placed[i].color,
                                                             board.placed[i].piece, p);

    uint64_t state = 0;
    const CodePoint side = decodeAt(words.w[1], 0);
    if (side.value == U'w') {
    } else if (side.value == U'b') {
        state |= sideToMoveBit;
        p.zobkey ^= zobSideKey();
    } else {
        r.error = badSideText;
        return r;
    }

    // A right is kept only while its king and rook stand at home: a right without them would let the
    // castling generator move a piece that is not there.
    const std::string_view castling = words.w[2];
    struct Right {
        char letter;
        Color color;
        int kingSq;
        int rookSq;
        uint64_t bits;
        uint64_t key;
    };
    const Right rights[4] = {{'K', White, 4, 7, 0x90ULL, zobCastle0()},
                             {'Q', White, 4, 0, 0x11ULL, zobCastle1()},
                             {'k', Black, 60, 63, 0x9000000000000000ULL, zobCastle2()},
                             {'q', Black, 60, 56, 0x1100000000000000ULL, zobCastle3()}};
    for (const Right& right : rights) {
        if (castling.find(right.letter) == std::string_view::npos) continue;
        if (!holds(board, right.kingSq, right.color, King) || !holds(board, right.rookSq, right.color, Rook)) continue;
        state |= right.bits;
        p.zobkey ^= right.key;
    }

    const std::string_view clock = words.count >= 5 ? words.w[4] : std::string_view{"-"};
    const auto clk = clockBits(clock);
    if (!clk) {
        r.error = "Bad FEN: the half-move clock \"" + std::string(clock) + "\" is not an integer";
        return r;
    }
    p.basicPos.bpepcas = state | *clk;
    return r;
}

MyPos fenToPositionOrFail(std::string_view text) {
    FenResult r = fenToPosition(text);
    if (!r.ok()) fatalError(r.error);
    return r.pos;
}

const MyPos& startPosition() {
    static const MyPos start = fenToPositionOrFail("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/ w KQkq - 0 1");
    return start;
}
