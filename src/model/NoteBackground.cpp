#include "model/NoteBackground.h"

#include <QHashFunctions>

#include <cmath>

namespace quillo::model {

namespace {

struct NamedBackground
{
    NoteBackground::Kind kind;
    const char *raw;
    const char *display;
    quint32 light;
    quint32 dark;
};

constexpr NamedBackground kNamed[] = {
    {NoteBackground::Kind::paper, "paper", "Paper", 0xFFFFFF, 0xFFFFFF},
    {NoteBackground::Kind::cream, "cream", "Cream", 0xFFF7E3, 0x2A2415},
    {NoteBackground::Kind::mint, "mint", "Mint", 0xE7F7EF, 0x10271D},
    {NoteBackground::Kind::sky, "sky", "Sky", 0xE6F0FF, 0x0E1F3D},
    {NoteBackground::Kind::rose, "rose", "Rose", 0xFFEAEE, 0x2D141F},
    {NoteBackground::Kind::lavender, "lavender", "Lavender", 0xF0EBFF, 0x1E1936},
    {NoteBackground::Kind::graphite, "graphite", "Black", 0x000000, 0x000000},
};

const NamedBackground &named(NoteBackground::Kind kind)
{
    for (const auto &entry : kNamed) {
        if (entry.kind == kind)
            return entry;
    }
    return kNamed[0];
}

// A channel of 0 … 1 (outside that range for wide-gamut colors) as a byte, halves up.
int byteFromFraction(float c)
{
    if (!(c >= 0)) // negative, or NaN
        return 0;
    return int(std::floor(std::min(c, 1.0f) * 255.0f + 0.5f));
}

// A 16-bit channel as a byte: v / 65535 × 255 = v / 257, rounded to the nearest in
// integers (v / 257 never ends in exactly a half).
quint32 byteFromSixteenBits(quint16 v)
{
    return (quint32(v) + 128) / 257;
}

} // namespace

NoteBackground NoteBackground::custom(quint32 value)
{
    NoteBackground background;
    background.m_kind = Kind::custom;
    background.m_value = value & 0xFFFFFFu;
    return background;
}

std::optional<NoteBackground> NoteBackground::fromRawValue(const QString &raw)
{
    for (const auto &entry : kNamed) {
        if (raw == QLatin1String(entry.raw))
            return NoteBackground(entry.kind);
    }
    if (raw.size() == 7 && raw.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const QStringView digits = QStringView(raw).mid(1);
        // toUInt would accept a sign or spaces; only hexadecimal digits make a color.
        for (QChar c : digits) {
            const char16_t u = c.unicode();
            const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
            if (!hex)
                return std::nullopt;
        }
        const uint value = digits.toUInt(&ok, 16);
        if (ok)
            return custom(value);
    }
    return std::nullopt;
}

std::optional<NoteBackground> NoteBackground::customFromColor(const QColor &color)
{
    if (!color.isValid())
        return std::nullopt;
    // Extended RGB keeps channels below 0 and above 1 of wide-gamut colors, which are clamped.
    // (A color equals its extended-RGB form only when it is held in extended RGB.)
    const bool extended = color.toExtendedRgb() == color;
    if (extended) {
        return custom(quint32(byteFromFraction(color.redF())) << 16 |
                      quint32(byteFromFraction(color.greenF())) << 8 |
                      quint32(byteFromFraction(color.blueF())));
    }
    // Everything else rounds from its exact 16-bit sRGB channels: a detour through
    // extended RGB would store them as 16-bit floats first, which moves some values
    // to the neighbouring byte (a red of 2441 would come out 0x0A instead of 0x09).
    const QRgba64 rgb = color.toRgb().rgba64();
    return custom(byteFromSixteenBits(rgb.red()) << 16 | byteFromSixteenBits(rgb.green()) << 8 |
                  byteFromSixteenBits(rgb.blue()));
}

QList<NoteBackground> NoteBackground::allCases()
{
    QList<NoteBackground> cases;
    for (const auto &entry : kNamed)
        cases.append(NoteBackground(entry.kind));
    return cases;
}

QString NoteBackground::rawValue() const
{
    if (m_kind == Kind::custom)
        return QStringLiteral("#%1").arg(m_value, 6, 16, QLatin1Char('0')).toUpper();
    return QLatin1String(named(m_kind).raw);
}

QString NoteBackground::displayName() const
{
    if (m_kind == Kind::custom)
        return QStringLiteral("Custom");
    return QLatin1String(named(m_kind).display);
}

quint32 NoteBackground::lightRGB() const
{
    return m_kind == Kind::custom ? m_value : named(m_kind).light;
}

quint32 NoteBackground::darkRGB() const
{
    return m_kind == Kind::custom ? m_value : named(m_kind).dark;
}

QColor NoteBackground::pageColor(bool dark) const
{
    return QColor::fromRgb(QRgb(0xFF000000u | (dark ? darkRGB() : lightRGB())));
}

bool NoteBackground::editorAppearanceIsDark() const
{
    switch (m_kind) {
    case Kind::graphite:
        return true;
    case Kind::custom: {
        // Light above a luminance of 150, compared in integers (thousandths): in floating
        // point 0.299, 0.587 and 0.114 are inexact, and a luminance of exactly 150, such
        // as that of #13DD80, would come out a hair above it.
        const quint32 luminance =
            299 * ((m_value >> 16) & 0xFF) + 587 * ((m_value >> 8) & 0xFF) + 114 * (m_value & 0xFF);
        return !(luminance > 150000);
    }
    default:
        return false;
    }
}

size_t qHash(const NoteBackground &background, size_t seed)
{
    return ::qHash(background.rawValue(), seed);
}

} // namespace quillo::model
