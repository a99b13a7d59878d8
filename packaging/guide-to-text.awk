# Turns a user guide of docs/ (Markdown) into the plain text of the Windows
# release's read-me, for a reader who opens it in Notepad: no Markdown marks,
# headings underlined, each table a list of its rows (the first cell, and
# below it the others, wrapped), images left out, links written as their
# text. Links to another guide are written as that guide's name in the
# release (links="user-guide.en.md=README.en.txt ..."). A subtitle (the
# version) follows the title.
#
# Run on bytes in the C locale, so that it needs no locale of its own:
#   LC_ALL=C gawk -b -v links="A.md=A.txt" -v subtitle="..." -f packaging/guide-to-text.awk GUIDE.md
# The text is UTF-8 with LF line ends; the caller adds the byte-order mark and
# CR LF.
#
# Widths are counted as a Japanese Windows shows them: a character of three
# or four bytes in UTF-8 (kana, kanji, full-width forms, and the symbols of
# ambiguous width, which a Japanese font draws wide) takes two columns,
# everything else one.

BEGIN {
    for (i = 0; i < 256; ++i) ord[sprintf("%c", i)] = i
    WRAP = 76          # columns of a wrapped table cell, its indent included
    n = split(links, pairs, " ")
    for (i = 1; i <= n; ++i) {
        eq = index(pairs[i], "=")
        if (eq) renamed[substr(pairs[i], 1, eq - 1)] = substr(pairs[i], eq + 1)
    }
    # Characters that a Japanese line does not start with, and those it does
    # not end with.
    nostart = "、。，．・：；？！）」』】〕ー…,.:;?!)]"
    noend = "（「『【〔([" 
    blank = 1          # the last line written was blank (none at the start)
    fenced = 0
    ntable = 0
}

# The number of bytes of the UTF-8 character that starts with byte c.
function charlen(c,    b) {
    b = ord[c]
    if (b < 0x80) return 1
    if (b >= 0xF0) return 4
    if (b >= 0xE0) return 3
    if (b >= 0xC0) return 2
    return 1
}

function width(s,    i, w, l) {
    w = 0
    for (i = 1; i <= length(s); i += l) {
        l = charlen(substr(s, i, 1))
        w += l >= 3 ? 2 : 1
    }
    return w
}

function repeat(c, n,    s) {
    s = ""
    while (n-- > 0) s = s c
    return s
}

# A line's text without Markdown's inline marks.
function inline(s,    out, m, text, url, file) {
    out = ""
    while (match(s, /!?\[[^]]*\]\([^)]*\)/)) {
        out = out substr(s, 1, RSTART - 1)
        m = substr(s, RSTART, RLENGTH)
        s = substr(s, RSTART + RLENGTH)
        if (substr(m, 1, 1) == "!") continue      # an image: nothing in a text
        text = m
        sub(/^\[/, "", text)
        sub(/\]\(.*$/, "", text)
        url = m
        sub(/^\[[^]]*\]\(/, "", url)
        sub(/\)$/, "", url)
        file = url
        sub(/#.*$/, "", file)
        if (file in renamed) text = (text == url || text == file) ? renamed[file] : text " (" renamed[file] ")"
        out = out text
    }
    s = out s
    gsub(/`/, "", s)
    gsub(/\*\*/, "", s)
    gsub(/\\\|/, "|", s)
    return s
}

function emit(s) {
    sub(/[ \t]+$/, "", s)
    if (s == "") {
        if (!blank) print ""
        blank = 1
        return
    }
    print s
    blank = 0
}

# Splits s into the units a line may break between: a run of ASCII without
# spaces, a space, or one character of more bytes. Returns their number.
function units(s, u,    n, i, c, l, word) {
    n = 0
    word = ""
    for (i = 1; i <= length(s); i += l) {
        c = substr(s, i, 1)
        l = charlen(c)
        if (l == 1 && c != " ") { word = word c; continue }
        if (word != "") { u[++n] = word; word = "" }
        u[++n] = substr(s, i, l)
    }
    if (word != "") u[++n] = word
    return n
}

# Writes s wrapped to WRAP columns, each line indented by indent spaces.
function wrap(s, indent,    u, n, k, line, w, uw, pad, last) {
    n = units(s, u)
    pad = repeat(" ", indent)
    line = ""
    w = indent
    for (k = 1; k <= n; ++k) {
        if (line == "" && u[k] == " ") continue
        uw = width(u[k])
        if (line != "" && w + uw > WRAP && u[k] != " " && index(nostart, u[k]) == 0) {
            # An opening bracket goes on to the next line with what it opens.
            last = ""
            if (match(line, /(（|「|『|【|〔|\(|\[)$/)) {
                last = substr(line, RSTART)
                line = substr(line, 1, RSTART - 1)
            }
            emit(pad line)
            line = last
            w = indent + width(last)
        }
        line = line u[k]
        w += uw
    }
    if (line != "") emit(pad line)
}

function cells(row, c,    n, i) {
    gsub(/\\\|/, "\001", row)
    sub(/^[ \t]*\|/, "", row)
    sub(/\|[ \t]*$/, "", row)
    n = split(row, c, "|")
    for (i = 1; i <= n; ++i) {
        gsub(/\001/, "\\|", c[i])
        gsub(/^[ \t]+|[ \t]+$/, "", c[i])
        c[i] = inline(c[i])
    }
    return n
}

# A table as a list: each row's first cell, and the others below it, with
# their column's header where the table has more than two columns.
function flush_table(    r, n, h, nh, j, c) {
    if (ntable == 0) return
    nh = cells(table[1], h)
    for (r = 3; r <= ntable; ++r) {
        n = cells(table[r], c)
        wrap(c[1], 2)
        for (j = 2; j <= n; ++j) wrap((nh > 2 ? h[j] ": " : "") c[j], 6)
    }
    ntable = 0
    emit("")
}

fenced {
    if ($0 ~ /^```/) { fenced = 0; emit(""); next }
    print "    " $0
    blank = 0
    next
}

/^```/ { flush_table(); emit(""); fenced = 1; next }

/^[ \t]*\|/ { table[++ntable] = $0; next }

{ flush_table() }

/^#+ / {
    level = match($0, /[^#]/) - 1
    title = inline(substr($0, level + 2))
    if (level == 1) {
        emit(title)
        emit(repeat("=", width(title)))
        if (subtitle != "") { emit(""); emit(subtitle) }
    } else if (level == 2) {
        if (!blank) print ""
        print ""
        blank = 1
        emit(title)
        emit(repeat("-", width(title)))
    } else {
        emit("")
        emit("■ " title)
    }
    next
}

# A paragraph of nothing but an image.
/^!\[[^]]*\]\([^)]*\)[ \t]*$/ { next }

# Code (four spaces in): as it is.
/^    / && blank_before { print; blank = 0; next }

{
    emit(inline($0))
}

{ blank_before = (blank || $0 ~ /^    /) }

END { flush_table() }
