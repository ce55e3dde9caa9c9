// Made by make_collation_table from the root collation of ICU 72.1: do not edit.
// Each byte's weights for its letters, accents and case: {count, {weight, ...}}; whether it
// weighs otherwise after some byte; whether it is one weight on each level and none of the
// others; whether it is a digit of a number. Last, the weights of a number, or none.
#include "index/collation_table.h"

namespace tolvane {

const CollationTable kCollationTable = {
    {{
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x00 U+0000 <control-0000>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x01 U+0001 <control-0001>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x02 U+0002 <control-0002>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x03 U+0003 <control-0003>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x04 U+0004 <control-0004>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x05 U+0005 <control-0005>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x06 U+0006 <control-0006>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x07 U+0007 <control-0007>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x08 U+0008 <control-0008>
        {{1, {1, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x09 U+0009 <control-0009>
        {{1, {2, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x0A U+000A <control-000A>
        {{1, {3, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x0B U+000B <control-000B>
        {{1, {4, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x0C U+000C <control-000C>
        {{1, {5, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x0D U+000D <control-000D>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x0E U+000E <control-000E>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x0F U+000F <control-000F>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x10 U+0010 <control-0010>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x11 U+0011 <control-0011>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x12 U+0012 <control-0012>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x13 U+0013 <control-0013>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x14 U+0014 <control-0014>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x15 U+0015 <control-0015>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x16 U+0016 <control-0016>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x17 U+0017 <control-0017>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x18 U+0018 <control-0018>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x19 U+0019 <control-0019>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x1A U+001A <control-001A>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x1B U+001B <control-001B>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x1C U+001C <control-001C>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x1D U+001D <control-001D>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x1E U+001E <control-001E>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x1F U+001F <control-001F>
        {{1, {6, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x20 U+0020 SPACE
        {{1, {14, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x21 U+0021 EXCLAMATION MARK
        {{1, {26, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x22 U+0022 QUOTATION MARK
        {{1, {45, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x23 U+0023 NUMBER SIGN
        {{1, {76, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x24 U+0024 DOLLAR SIGN
        {{1, {46, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x25 U+0025 PERCENT SIGN
        {{1, {44, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x26 U+0026 AMPERSAND
        {{1, {20, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x27 U+0027 APOSTROPHE
        {{1, {32, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x28 U+0028 LEFT PARENTHESIS
        {{1, {33, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x29 U+0029 RIGHT PARENTHESIS
        {{1, {41, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x2A U+002A ASTERISK
        {{1, {62, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x2B U+002B PLUS SIGN
        {{1, {11, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x2C U+002C COMMA
        {{1, {8, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x2D U+002D HYPHEN-MINUS
        {{1, {18, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x2E U+002E FULL STOP
        {{1, {42, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x2F U+002F SOLIDUS
        {{1, {80, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x30 U+0030 DIGIT ZERO
        {{1, {81, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x31 U+0031 DIGIT ONE
        {{1, {82, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x32 U+0032 DIGIT TWO
        {{1, {83, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x33 U+0033 DIGIT THREE
        {{1, {84, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x34 U+0034 DIGIT FOUR
        {{1, {85, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x35 U+0035 DIGIT FIVE
        {{1, {86, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x36 U+0036 DIGIT SIX
        {{1, {87, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x37 U+0037 DIGIT SEVEN
        {{1, {88, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x38 U+0038 DIGIT EIGHT
        {{1, {89, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x39 U+0039 DIGIT NINE
        {{1, {13, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x3A U+003A COLON
        {{1, {12, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x3B U+003B SEMICOLON
        {{1, {66, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x3C U+003C LESS-THAN SIGN
        {{1, {67, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x3D U+003D EQUALS SIGN
        {{1, {68, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x3E U+003E GREATER-THAN SIGN
        {{1, {16, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x3F U+003F QUESTION MARK
        {{1, {40, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x40 U+0040 COMMERCIAL AT
        {{1, {90, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x41 U+0041 LATIN CAPITAL LETTER A
        {{1, {91, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x42 U+0042 LATIN CAPITAL LETTER B
        {{1, {92, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x43 U+0043 LATIN CAPITAL LETTER C
        {{1, {93, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x44 U+0044 LATIN CAPITAL LETTER D
        {{1, {94, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x45 U+0045 LATIN CAPITAL LETTER E
        {{1, {95, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x46 U+0046 LATIN CAPITAL LETTER F
        {{1, {97, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x47 U+0047 LATIN CAPITAL LETTER G
        {{1, {98, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x48 U+0048 LATIN CAPITAL LETTER H
        {{1, {99, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x49 U+0049 LATIN CAPITAL LETTER I
        {{1, {100, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x4A U+004A LATIN CAPITAL LETTER J
        {{1, {101, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x4B U+004B LATIN CAPITAL LETTER K
        {{1, {102, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x4C U+004C LATIN CAPITAL LETTER L
        {{1, {103, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x4D U+004D LATIN CAPITAL LETTER M
        {{1, {104, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x4E U+004E LATIN CAPITAL LETTER N
        {{1, {105, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x4F U+004F LATIN CAPITAL LETTER O
        {{1, {106, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x50 U+0050 LATIN CAPITAL LETTER P
        {{1, {107, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x51 U+0051 LATIN CAPITAL LETTER Q
        {{1, {108, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x52 U+0052 LATIN CAPITAL LETTER R
        {{1, {109, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x53 U+0053 LATIN CAPITAL LETTER S
        {{1, {110, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x54 U+0054 LATIN CAPITAL LETTER T
        {{1, {111, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x55 U+0055 LATIN CAPITAL LETTER U
        {{1, {112, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x56 U+0056 LATIN CAPITAL LETTER V
        {{1, {113, 0, 0}}, {1, {1, 0, 0}}, {1, {6, 0, 0}}, false, true, false},  // 0x57 U+0057 LATIN CAPITAL LETTER W
        {{1, {114, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x58 U+0058 LATIN CAPITAL LETTER X
        {{1, {115, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x59 U+0059 LATIN CAPITAL LETTER Y
        {{1, {116, 0, 0}}, {1, {1, 0, 0}}, {1, {5, 0, 0}}, false, true, false},  // 0x5A U+005A LATIN CAPITAL LETTER Z
        {{1, {34, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x5B U+005B LEFT SQUARE BRACKET
        {{1, {43, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x5C U+005C REVERSE SOLIDUS
        {{1, {35, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x5D U+005D RIGHT SQUARE BRACKET
        {{1, {54, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x5E U+005E CIRCUMFLEX ACCENT
        {{1, {7, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x5F U+005F LOW LINE
        {{1, {51, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x60 U+0060 GRAVE ACCENT
        {{1, {90, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x61 U+0061 LATIN SMALL LETTER A
        {{1, {91, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x62 U+0062 LATIN SMALL LETTER B
        {{1, {92, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x63 U+0063 LATIN SMALL LETTER C
        {{1, {93, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x64 U+0064 LATIN SMALL LETTER D
        {{1, {94, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x65 U+0065 LATIN SMALL LETTER E
        {{1, {95, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x66 U+0066 LATIN SMALL LETTER F
        {{1, {97, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x67 U+0067 LATIN SMALL LETTER G
        {{1, {98, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x68 U+0068 LATIN SMALL LETTER H
        {{1, {99, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x69 U+0069 LATIN SMALL LETTER I
        {{1, {100, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x6A U+006A LATIN SMALL LETTER J
        {{1, {101, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x6B U+006B LATIN SMALL LETTER K
        {{1, {102, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x6C U+006C LATIN SMALL LETTER L
        {{1, {103, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x6D U+006D LATIN SMALL LETTER M
        {{1, {104, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x6E U+006E LATIN SMALL LETTER N
        {{1, {105, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x6F U+006F LATIN SMALL LETTER O
        {{1, {106, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x70 U+0070 LATIN SMALL LETTER P
        {{1, {107, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x71 U+0071 LATIN SMALL LETTER Q
        {{1, {108, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x72 U+0072 LATIN SMALL LETTER R
        {{1, {109, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x73 U+0073 LATIN SMALL LETTER S
        {{1, {110, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x74 U+0074 LATIN SMALL LETTER T
        {{1, {111, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x75 U+0075 LATIN SMALL LETTER U
        {{1, {112, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x76 U+0076 LATIN SMALL LETTER V
        {{1, {113, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x77 U+0077 LATIN SMALL LETTER W
        {{1, {114, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x78 U+0078 LATIN SMALL LETTER X
        {{1, {115, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x79 U+0079 LATIN SMALL LETTER Y
        {{1, {116, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x7A U+007A LATIN SMALL LETTER Z
        {{1, {36, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x7B U+007B LEFT CURLY BRACKET
        {{1, {70, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x7C U+007C VERTICAL LINE
        {{1, {37, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x7D U+007D RIGHT CURLY BRACKET
        {{1, {72, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x7E U+007E TILDE
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x7F U+007F <control-007F>
        {{1, {79, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x80 U+20AC EURO SIGN
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x81 U+0081 <control-0081>
        {{1, {23, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x82 U+201A SINGLE LOW-9 QUOTATION MARK
        {{1, {96, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x83 U+0192 LATIN SMALL LETTER F WITH HOOK
        {{1, {29, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x84 U+201E DOUBLE LOW-9 QUOTATION MARK
        {{3, {18, 18, 18}}, {3, {1, 1, 1}}, {3, {4, 4, 4}}, false, false, false},  // 0x85 U+2026 HORIZONTAL ELLIPSIS
        {{1, {48, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x86 U+2020 DAGGER
        {{1, {49, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x87 U+2021 DOUBLE DAGGER
        {{1, {58, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x88 U+02C6 MODIFIER LETTER CIRCUMFLEX ACCENT
        {{1, {47, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x89 U+2030 PER MILLE SIGN
        {{1, {109, 0, 0}}, {2, {1, 6, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0x8A U+0160 LATIN CAPITAL LETTER S WITH CARON
        {{1, {24, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x8B U+2039 SINGLE LEFT-POINTING ANGLE QUOTATION MARK
        {{2, {105, 94, 0}}, {2, {2, 1, 0}}, {2, {6, 7, 0}}, false, false, false},  // 0x8C U+0152 LATIN CAPITAL LIGATURE OE
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x8D U+008D <control-008D>
        {{1, {116, 0, 0}}, {2, {1, 6, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0x8E U+017D LATIN CAPITAL LETTER Z WITH CARON
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x8F U+008F <control-008F>
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x90 U+0090 <control-0090>
        {{1, {21, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x91 U+2018 LEFT SINGLE QUOTATION MARK
        {{1, {22, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x92 U+2019 RIGHT SINGLE QUOTATION MARK
        {{1, {27, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x93 U+201C LEFT DOUBLE QUOTATION MARK
        {{1, {28, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x94 U+201D RIGHT DOUBLE QUOTATION MARK
        {{1, {50, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x95 U+2022 BULLET
        {{1, {9, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x96 U+2013 EN DASH
        {{1, {10, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x97 U+2014 EM DASH
        {{1, {53, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x98 U+02DC SMALL TILDE
        {{2, {110, 103, 0}}, {2, {1, 1, 0}}, {2, {10, 10, 0}}, false, false, false},  // 0x99 U+2122 TRADE MARK SIGN
        {{1, {109, 0, 0}}, {2, {1, 6, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0x9A U+0161 LATIN SMALL LETTER S WITH CARON
        {{1, {25, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0x9B U+203A SINGLE RIGHT-POINTING ANGLE QUOTATION MARK
        {{2, {105, 94, 0}}, {2, {2, 1, 0}}, {2, {1, 3, 0}}, false, false, false},  // 0x9C U+0153 LATIN SMALL LIGATURE OE
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0x9D U+009D <control-009D>
        {{1, {116, 0, 0}}, {2, {1, 6, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0x9E U+017E LATIN SMALL LETTER Z WITH CARON
        {{1, {115, 0, 0}}, {2, {1, 8, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0x9F U+0178 LATIN CAPITAL LETTER Y WITH DIAERESIS
        {{1, {6, 0, 0}}, {1, {1, 0, 0}}, {1, {9, 0, 0}}, false, true, false},  // 0xA0 U+00A0 NO-BREAK SPACE
        {{1, {15, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xA1 U+00A1 INVERTED EXCLAMATION MARK
        {{1, {75, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xA2 U+00A2 CENT SIGN
        {{1, {77, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xA3 U+00A3 POUND SIGN
        {{1, {74, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xA4 U+00A4 CURRENCY SIGN
        {{1, {78, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xA5 U+00A5 YEN SIGN
        {{1, {71, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xA6 U+00A6 BROKEN BAR
        {{1, {38, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xA7 U+00A7 SECTION SIGN
        {{1, {56, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xA8 U+00A8 DIAERESIS
        {{1, {60, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xA9 U+00A9 COPYRIGHT SIGN
        {{1, {90, 0, 0}}, {1, {1, 0, 0}}, {1, {10, 0, 0}}, false, true, false},  // 0xAA U+00AA FEMININE ORDINAL INDICATOR
        {{1, {30, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xAB U+00AB LEFT-POINTING DOUBLE ANGLE QUOTATION MARK
        {{1, {69, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xAC U+00AC NOT SIGN
        {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},  // 0xAD U+00AD SOFT HYPHEN
        {{1, {61, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xAE U+00AE REGISTERED SIGN
        {{1, {55, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xAF U+00AF MACRON
        {{1, {59, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xB0 U+00B0 DEGREE SIGN
        {{1, {63, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xB1 U+00B1 PLUS-MINUS SIGN
        {{1, {82, 0, 0}}, {1, {1, 0, 0}}, {1, {8, 0, 0}}, false, true, false},  // 0xB2 U+00B2 SUPERSCRIPT TWO
        {{1, {83, 0, 0}}, {1, {1, 0, 0}}, {1, {8, 0, 0}}, false, true, false},  // 0xB3 U+00B3 SUPERSCRIPT THREE
        {{1, {52, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xB4 U+00B4 ACUTE ACCENT
        {{1, {118, 0, 0}}, {1, {1, 0, 0}}, {1, {2, 0, 0}}, false, true, false},  // 0xB5 U+00B5 MICRO SIGN
        {{1, {39, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xB6 U+00B6 PILCROW SIGN
        {{1, {19, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, true, false, false},  // 0xB7 U+00B7 MIDDLE DOT
        {{1, {57, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xB8 U+00B8 CEDILLA
        {{1, {81, 0, 0}}, {1, {1, 0, 0}}, {1, {8, 0, 0}}, false, true, false},  // 0xB9 U+00B9 SUPERSCRIPT ONE
        {{1, {105, 0, 0}}, {1, {1, 0, 0}}, {1, {10, 0, 0}}, false, true, false},  // 0xBA U+00BA MASCULINE ORDINAL INDICATOR
        {{1, {31, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xBB U+00BB RIGHT-POINTING DOUBLE ANGLE QUOTATION MARK
        {{3, {81, 73, 84}}, {3, {1, 1, 1}}, {3, {11, 6, 11}}, false, false, false},  // 0xBC U+00BC VULGAR FRACTION ONE QUARTER
        {{3, {81, 73, 82}}, {3, {1, 1, 1}}, {3, {11, 6, 11}}, false, false, false},  // 0xBD U+00BD VULGAR FRACTION ONE HALF
        {{3, {83, 73, 84}}, {3, {1, 1, 1}}, {3, {11, 6, 11}}, false, false, false},  // 0xBE U+00BE VULGAR FRACTION THREE QUARTERS
        {{1, {17, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xBF U+00BF INVERTED QUESTION MARK
        {{1, {90, 0, 0}}, {2, {1, 4, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xC0 U+00C0 LATIN CAPITAL LETTER A WITH GRAVE
        {{1, {90, 0, 0}}, {2, {1, 3, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xC1 U+00C1 LATIN CAPITAL LETTER A WITH ACUTE
        {{1, {90, 0, 0}}, {2, {1, 5, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xC2 U+00C2 LATIN CAPITAL LETTER A WITH CIRCUMFLEX
        {{1, {90, 0, 0}}, {2, {1, 9, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xC3 U+00C3 LATIN CAPITAL LETTER A WITH TILDE
        {{1, {90, 0, 0}}, {2, {1, 8, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xC4 U+00C4 LATIN CAPITAL LETTER A WITH DIAERESIS
        {{1, {90, 0, 0}}, {2, {1, 7, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xC5 U+00C5 LATIN CAPITAL LETTER A WITH RING ABOVE
        {{2, {90, 94, 0}}, {2, {2, 1, 0}}, {2, {6, 7, 0}}, false, false, false},  // 0xC6 U+00C6 LATIN CAPITAL LETTER AE
        {{1, {92, 0, 0}}, {2, {1, 11, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xC7 U+00C7 LATIN CAPITAL LETTER C WITH CEDILLA
        {{1, {94, 0, 0}}, {2, {1, 4, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xC8 U+00C8 LATIN CAPITAL LETTER E WITH GRAVE
        {{1, {94, 0, 0}}, {2, {1, 3, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xC9 U+00C9 LATIN CAPITAL LETTER E WITH ACUTE
        {{1, {94, 0, 0}}, {2, {1, 5, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xCA U+00CA LATIN CAPITAL LETTER E WITH CIRCUMFLEX
        {{1, {94, 0, 0}}, {2, {1, 8, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xCB U+00CB LATIN CAPITAL LETTER E WITH DIAERESIS
        {{1, {99, 0, 0}}, {2, {1, 4, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xCC U+00CC LATIN CAPITAL LETTER I WITH GRAVE
        {{1, {99, 0, 0}}, {2, {1, 3, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xCD U+00CD LATIN CAPITAL LETTER I WITH ACUTE
        {{1, {99, 0, 0}}, {2, {1, 5, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xCE U+00CE LATIN CAPITAL LETTER I WITH CIRCUMFLEX
        {{1, {99, 0, 0}}, {2, {1, 8, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xCF U+00CF LATIN CAPITAL LETTER I WITH DIAERESIS
        {{1, {93, 0, 0}}, {1, {2, 0, 0}}, {1, {6, 0, 0}}, false, true, false},  // 0xD0 U+00D0 LATIN CAPITAL LETTER ETH
        {{1, {104, 0, 0}}, {2, {1, 9, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xD1 U+00D1 LATIN CAPITAL LETTER N WITH TILDE
        {{1, {105, 0, 0}}, {2, {1, 4, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xD2 U+00D2 LATIN CAPITAL LETTER O WITH GRAVE
        {{1, {105, 0, 0}}, {2, {1, 3, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xD3 U+00D3 LATIN CAPITAL LETTER O WITH ACUTE
        {{1, {105, 0, 0}}, {2, {1, 5, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xD4 U+00D4 LATIN CAPITAL LETTER O WITH CIRCUMFLEX
        {{1, {105, 0, 0}}, {2, {1, 9, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xD5 U+00D5 LATIN CAPITAL LETTER O WITH TILDE
        {{1, {105, 0, 0}}, {2, {1, 8, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xD6 U+00D6 LATIN CAPITAL LETTER O WITH DIAERESIS
        {{1, {65, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xD7 U+00D7 MULTIPLICATION SIGN
        {{1, {105, 0, 0}}, {2, {1, 10, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xD8 U+00D8 LATIN CAPITAL LETTER O WITH STROKE
        {{1, {111, 0, 0}}, {2, {1, 4, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xD9 U+00D9 LATIN CAPITAL LETTER U WITH GRAVE
        {{1, {111, 0, 0}}, {2, {1, 3, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xDA U+00DA LATIN CAPITAL LETTER U WITH ACUTE
        {{1, {111, 0, 0}}, {2, {1, 5, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xDB U+00DB LATIN CAPITAL LETTER U WITH CIRCUMFLEX
        {{1, {111, 0, 0}}, {2, {1, 8, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xDC U+00DC LATIN CAPITAL LETTER U WITH DIAERESIS
        {{1, {115, 0, 0}}, {2, {1, 3, 0}}, {2, {5, 1, 0}}, false, false, false},  // 0xDD U+00DD LATIN CAPITAL LETTER Y WITH ACUTE
        {{1, {117, 0, 0}}, {1, {1, 0, 0}}, {1, {6, 0, 0}}, false, true, false},  // 0xDE U+00DE LATIN CAPITAL LETTER THORN
        {{2, {109, 109, 0}}, {2, {2, 1, 0}}, {2, {1, 3, 0}}, false, false, false},  // 0xDF U+00DF LATIN SMALL LETTER SHARP S
        {{1, {90, 0, 0}}, {2, {1, 4, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xE0 U+00E0 LATIN SMALL LETTER A WITH GRAVE
        {{1, {90, 0, 0}}, {2, {1, 3, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xE1 U+00E1 LATIN SMALL LETTER A WITH ACUTE
        {{1, {90, 0, 0}}, {2, {1, 5, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xE2 U+00E2 LATIN SMALL LETTER A WITH CIRCUMFLEX
        {{1, {90, 0, 0}}, {2, {1, 9, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xE3 U+00E3 LATIN SMALL LETTER A WITH TILDE
        {{1, {90, 0, 0}}, {2, {1, 8, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xE4 U+00E4 LATIN SMALL LETTER A WITH DIAERESIS
        {{1, {90, 0, 0}}, {2, {1, 7, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xE5 U+00E5 LATIN SMALL LETTER A WITH RING ABOVE
        {{2, {90, 94, 0}}, {2, {2, 1, 0}}, {2, {1, 3, 0}}, false, false, false},  // 0xE6 U+00E6 LATIN SMALL LETTER AE
        {{1, {92, 0, 0}}, {2, {1, 11, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xE7 U+00E7 LATIN SMALL LETTER C WITH CEDILLA
        {{1, {94, 0, 0}}, {2, {1, 4, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xE8 U+00E8 LATIN SMALL LETTER E WITH GRAVE
        {{1, {94, 0, 0}}, {2, {1, 3, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xE9 U+00E9 LATIN SMALL LETTER E WITH ACUTE
        {{1, {94, 0, 0}}, {2, {1, 5, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xEA U+00EA LATIN SMALL LETTER E WITH CIRCUMFLEX
        {{1, {94, 0, 0}}, {2, {1, 8, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xEB U+00EB LATIN SMALL LETTER E WITH DIAERESIS
        {{1, {99, 0, 0}}, {2, {1, 4, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xEC U+00EC LATIN SMALL LETTER I WITH GRAVE
        {{1, {99, 0, 0}}, {2, {1, 3, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xED U+00ED LATIN SMALL LETTER I WITH ACUTE
        {{1, {99, 0, 0}}, {2, {1, 5, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xEE U+00EE LATIN SMALL LETTER I WITH CIRCUMFLEX
        {{1, {99, 0, 0}}, {2, {1, 8, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xEF U+00EF LATIN SMALL LETTER I WITH DIAERESIS
        {{1, {93, 0, 0}}, {1, {2, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xF0 U+00F0 LATIN SMALL LETTER ETH
        {{1, {104, 0, 0}}, {2, {1, 9, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xF1 U+00F1 LATIN SMALL LETTER N WITH TILDE
        {{1, {105, 0, 0}}, {2, {1, 4, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xF2 U+00F2 LATIN SMALL LETTER O WITH GRAVE
        {{1, {105, 0, 0}}, {2, {1, 3, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xF3 U+00F3 LATIN SMALL LETTER O WITH ACUTE
        {{1, {105, 0, 0}}, {2, {1, 5, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xF4 U+00F4 LATIN SMALL LETTER O WITH CIRCUMFLEX
        {{1, {105, 0, 0}}, {2, {1, 9, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xF5 U+00F5 LATIN SMALL LETTER O WITH TILDE
        {{1, {105, 0, 0}}, {2, {1, 8, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xF6 U+00F6 LATIN SMALL LETTER O WITH DIAERESIS
        {{1, {64, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xF7 U+00F7 DIVISION SIGN
        {{1, {105, 0, 0}}, {2, {1, 10, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xF8 U+00F8 LATIN SMALL LETTER O WITH STROKE
        {{1, {111, 0, 0}}, {2, {1, 4, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xF9 U+00F9 LATIN SMALL LETTER U WITH GRAVE
        {{1, {111, 0, 0}}, {2, {1, 3, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xFA U+00FA LATIN SMALL LETTER U WITH ACUTE
        {{1, {111, 0, 0}}, {2, {1, 5, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xFB U+00FB LATIN SMALL LETTER U WITH CIRCUMFLEX
        {{1, {111, 0, 0}}, {2, {1, 8, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xFC U+00FC LATIN SMALL LETTER U WITH DIAERESIS
        {{1, {115, 0, 0}}, {2, {1, 3, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xFD U+00FD LATIN SMALL LETTER Y WITH ACUTE
        {{1, {117, 0, 0}}, {1, {1, 0, 0}}, {1, {1, 0, 0}}, false, true, false},  // 0xFE U+00FE LATIN SMALL LETTER THORN
        {{1, {115, 0, 0}}, {2, {1, 8, 0}}, {2, {1, 1, 0}}, false, false, false},  // 0xFF U+00FF LATIN SMALL LETTER Y WITH DIAERESIS
    }},
    {{
        {0x4C, 0xB7, {{0, {0, 0, 0}}, {1, {12, 0, 0}}, {1, {1, 0, 0}}, false, false, false}},  // after 0x4C U+004C LATIN CAPITAL LETTER L
        {0x6C, 0xB7, {{0, {0, 0, 0}}, {1, {12, 0, 0}}, {1, {1, 0, 0}}, false, false, false}},  // after 0x6C U+006C LATIN SMALL LETTER L
    }},
    2,
    {{0, {0, 0, 0}}, {0, {0, 0, 0}}, {0, {0, 0, 0}}, false, false, false},
};

}  // namespace tolvane
