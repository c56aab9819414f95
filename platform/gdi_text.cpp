// Fonts, text metrics and text output. Glyphs are rendered once per font
// into coverage masks and then blended, so text always sits on the
// character grid: each character of a fixed-pitch font advances by the
// average character width.
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "platform/cp1252.h"
#include "platform/gdi_internal.h"
#include "platform/window_internal.h"

// Turns a font request into a Qt font with measured metrics and draws byte strings with it
// straight into a target's pixel rows. CreateFontIndirect does all the measuring up front and
// fills the advance table for all 256 bytes, while the masks stay empty until TextOut first needs
// a byte and calls ensureGlyph. TextOut then clips, fills the background and blends the cached
// masks. The advance serves both as mask width and as step to the next character, so it must not
// change once a mask has been rendered.
struct FontGlyphs {
    int height = 0, ascent = 0;
    int advance[256] = {};
    QImage smooth[256];  // coverage, 8 bits
    QImage mono[256];    // 0 or 255
    bool ready[256] = {};
    QFont font;
    QFont inkFont;  // what glyphs in two colours (glyph strips) are drawn with
};

namespace {

// Draws white on black, so the red channel can be read as coverage. Ink outside the w by h cell is
// cut off, and a cp of 0 leaves the mask blank.
QImage renderMask(const QFont& font, int w, int h, int ascent, char16_t cp, bool antialias) {
    QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    img.fill(Qt::black);
    if (cp) {
        QFont f = font;
        f.setStyleStrategy(antialias ? QFont::PreferAntialias : QFont::NoAntialias);
        QPainter p(&img);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(0, ascent, QString(QChar(cp)));
    }
    QImage mask(img.width(), img.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        uchar* d = mask.scanLine(y);
        for (int x = 0; x < img.width(); ++x) {
            int v = qRed(s[x]);
            // Without antialiasing the result is forced to two values: 127 becomes 0 and 128
            // becomes 255.
            d[x] = static_cast<uchar>(antialias ? v : (v >= 128 ? 255 : 0));
        }
    }
    return mask;
}

void ensureGlyph(FontGlyphs& g, unsigned char ch) {
    if (g.ready[ch]) return;
    // Control codes and the undefined bytes draw blank.
    const char16_t cp = (ch >= 32 && ch < 0x7F) || ch >= 0x80 ? CharOfByte(ch) : 0;
    g.smooth[ch] = renderMask(g.font, g.advance[ch], g.height, g.ascent, cp, true);
    g.mono[ch] = renderMask(g.inkFont, g.advance[ch], g.height, g.ascent, cp, false);
    g.ready[ch] = true;
}

QFont makeFont(const LOGFONT& lf, int pixelSize) {
    // strnlen stops at the array's end, so a name that fills all 32 bytes without a terminator is
    // still read within bounds.
    QString face = QString::fromLatin1(lf.lfFaceName, static_cast<int>(strnlen(lf.lfFaceName, LF_FACESIZE)));
    QFont f(face.isEmpty() ? QStringLiteral("Courier New") : face);
    if (lf.lfPitchAndFamily & FIXED_PITCH) {
        f.setStyleHint(QFont::TypeWriter);
        f.setFixedPitch(true);
    }
    f.setPixelSize(std::max(pixelSize, 1));
    int weight = lf.lfWeight <= 0 ? 400 : std::clamp(static_cast<int>(lf.lfWeight), 100, 900);
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setKerning(false);
    return f;
}

PlatformGdiObject* defaultFontObject = nullptr;

}  // namespace

HFONT CreateFontIndirect(const LOGFONT* lf) {
    if (!lf) return nullptr;
    auto* obj = new PlatformGdiObject(PlatformGdiObject::Font);
    obj->logfont = *lf;
    // Costs a full-length name its last character, but GetObjectFont can then hand out a
    // terminated string.
    obj->logfont.lfFaceName[LF_FACESIZE - 1] = 0;
    int pixels = 16;
    if (lf->lfHeight < 0) {
        pixels = static_cast<int>(std::min<LONG>(-lf->lfHeight, 400));
    } else if (lf->lfHeight > 0) {
        // A cell height: the largest character size whose cell fits in it.
        int cell = static_cast<int>(std::min<LONG>(lf->lfHeight, 400));
        pixels = 1;
        // Tries sizes downward, so the first fit is the largest; if none fits, the size stays 1.
        for (int p = cell; p >= 1; --p) {
            if (QFontMetrics(makeFont(obj->logfont, p)).height() <= cell) {
                pixels = p;
                break;
            }
        }
    }
    QFont f = makeFont(obj->logfont, pixels);
    if (lf->lfWidth > 0) {
        int natural = std::max(QFontMetrics(f).averageCharWidth(), 1);
        // Stretch is a percentage of the natural width: a requested 12 over a natural 8 gives 150.
        f.setStretch(std::clamp(static_cast<int>(100 * lf->lfWidth / natural), 1, 4000));
    }
    obj->font = f;
    // Measured after the stretch is set, so that the advances and metrics below include it.
    QFontMetrics fm(f);
    auto g = std::make_shared<FontGlyphs>();
    g->font = f;
    g->inkFont = f;
    g->height = fm.height();
    g->ascent = fm.ascent();
    // Asks about the face Qt actually matched, which may be proportional even when fixed pitch was
    // requested.
    bool fixed = QFontInfo(f).fixedPitch();
    int avg = fixed ? fm.horizontalAdvance(QLatin1Char('x')) : fm.averageCharWidth();
    int maxw = avg;
    for (int c = 0; c < 256; ++c) {
        int adv = avg;
        if (!fixed && c >= 32) adv = fm.horizontalAdvance(QChar(c >= 0x80 && c < 0xA0 ? 0x20 : c));
        g->advance[c] = std::max(adv, 1);
        if (!fixed) maxw = std::max(maxw, adv);
    }
    if (!fixed) maxw = std::max(maxw, fm.maxWidth());
    if (fixed && avg > 4) {
        // A fixed-pitch face fills its whole advance (W, M); its two-colour
        // glyphs are drawn one pixel narrower, so that the blank last column
        // of a glyph strip's cells never cuts a stroke away.
        QFont narrow = f;
        // With an average of 8 this gives 700 / 8 = 87 percent. The cell width in the advance
        // table is left as it is.
        narrow.setStretch(std::max(1, (avg - 1) * 100 / avg));
        g->inkFont = narrow;
    }
    obj->glyphs = g;
    TEXTMETRIC& tm = obj->metrics;
    tm.tmHeight = fm.height();
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    tm.tmInternalLeading = std::max(0, fm.height() - pixels);
    tm.tmExternalLeading = std::max(0, fm.leading());
    tm.tmAveCharWidth = avg;
    tm.tmMaxCharWidth = maxw;
    tm.tmWeight = lf->lfWeight <= 0 ? 400 : lf->lfWeight;
    tm.tmPitchAndFamily = fixed ? 0 : 1;  // as on Windows: the low bit set means variable pitch
    return obj;
}

// Created on the first call and shared by all later ones. The negative height asks for 13-pixel
// characters.
HFONT DefaultFontObject() {
    if (!defaultFontObject) {
        LOGFONT lf;
        lf.lfHeight = -13;
        std::strcpy(lf.lfFaceName, "DejaVu Sans");
        defaultFontObject = CreateFontIndirect(&lf);
        defaultFontObject->stock = true;
    }
    return defaultFontObject;
}

// Gives back the request as stored, not the properties of the face that was matched.
BOOL GetObjectFont(HFONT font, LOGFONT* lf) {
    if (!font || font->kind != PlatformGdiObject::Font || !lf) return FALSE;
    *lf = font->logfont;
    return TRUE;
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
    if (!hdc || !tm || !hdc->font) return FALSE;
    *tm = hdc->font->metrics;
    return TRUE;
}

// x and y name the top left corner of the first cell, not the baseline, and are moved by the
// viewport origin.
BOOL TextOut(HDC hdc, int x, int y, const char* text, int length) {
    if (!hdc || !text || length <= 0 || !hdc->font) return FALSE;
    Target t = TargetOf(hdc);
    if (!t) return FALSE;
    const bool mono = t.mono;
    FontGlyphs& g = *hdc->font->glyphs;
    x += hdc->viewport.x;
    y += hdc->viewport.y;
    int total = 0;
    // The cast matters where char is signed: byte 0xE9 would otherwise be a negative index.
    for (int i = 0; i < length; ++i) total += g.advance[static_cast<unsigned char>(text[i])];
    RECT clip = DeviceClip(hdc);
    QRgb fore = PixelFor(hdc->textColor, mono), back = PixelFor(hdc->bkColor, mono);
    // Rows are clipped once for the whole string. With y = -5, height 16 and a clip from 0 to 100,
    // rows 0 to 10 are drawn, starting at mask row 5.
    int top = std::max(y, static_cast<int>(clip.top)), bottom = std::min(y + g.height, static_cast<int>(clip.bottom));
    // Text that is clipped away vertically counts as success.
    if (bottom <= top) return TRUE;
    // Has to precede the first write to the rows, or drawing recorded earlier would land on top of
    // the text.
    PrepareEagerWrite(hdc, RECT{x, top, x + total, bottom});
    // The background of the whole string is filled before any glyph, so smooth edges blend with
    // it; otherwise they blend with the pixels already there.
    if (hdc->bkMode == OPAQUE) {
        int left = std::max(x, static_cast<int>(clip.left)), right = std::min(x + total, static_cast<int>(clip.right));
        for (int row = top; row < bottom && left < right; ++row) std::fill(t.rows[row] + left, t.rows[row] + right, back);
    }
    const int fr = qRed(fore), fgc = qGreen(fore), fb = qBlue(fore);
    int cx = x;
    for (int i = 0; i < length; ++i) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        int adv = g.advance[ch];
        // Cells outside the clip are never rendered. A space is skipped too, unless the font is
        // underlined and the space therefore carries ink.
        if (cx + adv > clip.left && cx < clip.right && (ch > 32 || g.font.underline())) {
            ensureGlyph(g, ch);
            const QImage& mask = mono ? g.mono[ch] : g.smooth[ch];
            int x0 = std::max(cx, static_cast<int>(clip.left)), x1 = std::min(cx + mask.width(), static_cast<int>(clip.right));
            for (int row = top; row < bottom; ++row) {
                const uchar* m = mask.constScanLine(row - y);
                std::uint32_t* d = t.rows[row];
                for (int px = x0; px < x1; ++px) {
                    int a = m[px - cx];
                    if (a == 0) continue;
                    if (a == 255 || mono) {
                        if (!mono || a >= 128) d[px] = fore;
                        continue;
                    }
                    QRgb o = d[px];
                    // Adding 127 rounds to nearest: colour 10 over 0 at coverage 200 is 2127 / 255
                    // = 8, where plain division would give 7.
                    d[px] = qRgb((fr * a + qRed(o) * (255 - a) + 127) / 255, (fgc * a + qGreen(o) * (255 - a) + 127) / 255,
                                 (fb * a + qBlue(o) * (255 - a) + 127) / 255);
                }
            }
        }
        // Skipped characters advance as well, so clipping never shifts the ones after them.
        cx += adv;
    }
    Touched(hdc, RECT{std::max(x, static_cast<int>(clip.left)), top, std::min(x + total, static_cast<int>(clip.right)), bottom});
    return TRUE;
}
