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

int channelByte(float c)
{
    if (!(c >= 0)) // negative, or NaN
        return 0;
    return int(std::floor(std::min(c, 1.0f) * 255.0f + 0.5f));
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
        // toUInt would accept a sign or spaces; only hexadecimal digits make a colour.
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
    // Extended RGB keeps channels below 0 and above 1 of wide-gamut colours, which are then clamped.
    const QColor extended = color.toExtendedRgb();
    if (!extended.isValid())
        return std::nullopt;
    const quint32 value = quint32(channelByte(extended.redF())) << 16
                          | quint32(channelByte(extended.greenF())) << 8
                          | quint32(channelByte(extended.blueF()));
    return custom(value);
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
    case Kind::graphite: return true;
    case Kind::custom: {
        const double luminance = 0.299 * ((m_value >> 16) & 0xFF) + 0.587 * ((m_value >> 8) & 0xFF)
                                 + 0.114 * (m_value & 0xFF);
        return !(luminance > 150);
    }
    default: return false;
    }
}

size_t qHash(const NoteBackground &background, size_t seed)
{
    return ::qHash(background.rawValue(), seed);
}

} // namespace quillo::model
