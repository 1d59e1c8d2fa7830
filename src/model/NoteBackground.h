#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace quillo::model {

// The color of a page: one of seven named colors, or a custom 24-bit sRGB value.
// Two values are equal exactly when their raw values are equal.
class NoteBackground
{
public:
    enum class Kind { paper, cream, mint, sky, rose, lavender, graphite, custom };

    constexpr NoteBackground() = default;
    constexpr NoteBackground(Kind named) : m_kind(named == Kind::custom ? Kind::paper : named) {}
    // value = red * 65536 + green * 256 + blue; bits above 24 are dropped.
    static NoteBackground custom(quint32 value);
    // Reads a raw value: a named raw value, or "#" and six hexadecimal digits.
    static std::optional<NoteBackground> fromRawValue(const QString &raw);
    // Turns a picked color into `custom`; none when it cannot be converted to sRGB.
    static std::optional<NoteBackground> customFromColor(const QColor &color);

    // The seven named colors in menu order (without `custom`).
    static QList<NoteBackground> allCases();

    Kind kind() const { return m_kind; }
    bool isCustom() const { return m_kind == Kind::custom; }
    quint32 customValue() const { return m_value; }

    QString rawValue() const;
    QString displayName() const;
    quint32 lightRGB() const;
    quint32 darkRGB() const;
    // The page color for the current appearance.
    QColor pageColor(bool dark) const;
    // Whether the editor is forced into the dark appearance on this page. The paper page
    // is white in both appearances, so the editor is light on it: white text on a white
    // page could not be read.
    bool editorAppearanceIsDark() const;

    friend bool operator==(const NoteBackground &a, const NoteBackground &b)
    {
        return a.m_kind == b.m_kind && a.m_value == b.m_value;
    }

private:
    Kind m_kind = Kind::paper;
    quint32 m_value = 0; // only for custom
};

size_t qHash(const NoteBackground &background, size_t seed = 0);

} // namespace quillo::model
