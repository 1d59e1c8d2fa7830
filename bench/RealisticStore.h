/*
 * Builds varied multilingual notes that depend on nothing but their index, and writes them into a
 * note store. The index seeds a generator that picks sentences, line breaks and checklist items,
 * while title, paper, color and creation time follow from the index by arithmetic. The fill
 * function passes the note function to fillStoreWith, which calls it for 0 up to count - 1 and
 * does the database work. The index must not be negative, since its remainders serve as list
 * positions.
 */
#pragma once

#include "StoreFill.h"

#include <QString>
#include <QStringList>

#include <random>

namespace quillo::bench {

// Notes as people of this app write them: about 800 characters each of English, Myanmar
// and Sgaw Karen sentences, with a checklist in one note of three (some items done), on
// varied papers and page colors, created over some years. The same `index` always gives
// the same note, so figures of two runs compare.
inline StoredNote realisticNote(int index)
{
    // Static, so built on the first call and shared by later ones. The browse benchmark types
    // "rice fi" into the search field, and the sentence about the rice fields is the one text here
    // that contains it whole, so rewording it changes what that search finds.
    static const QStringList english = {
        QStringLiteral(
            "We met at the church hall after the morning service and talked about the school fees. "),
        QStringLiteral("The rain came early this year, so the rice fields by the river are already green. "),
        QStringLiteral("Remember to call the clinic on Tuesday about the results of the blood test. "),
        QStringLiteral("The office moves to the second floor next month; the keys are with the guard. "),
        QStringLiteral(
            "Grandmother's recipe needs more ginger than you think, and a little lime at the end. "),
        QStringLiteral("Train leaves at half past six; bring the letters for the family in Hpa-an. "),
    };
    static const QStringList myanmar = {
        QStringLiteral("\u1019\u1004\u103A\u1039\u1002\u101C\u102C\u1015\u102B\u104B "),
        QStringLiteral("\u1000\u103B\u1031\u1038\u1007\u1030\u1038\u1010\u1004\u103A\u1015\u102B\u1010\u101A"
                       "\u103A\u104B "),
        QStringLiteral("\u1019\u1014\u1000\u103A\u1016\u103C\u1014\u103A "
                       "\u1005\u102C\u101E\u1004\u103A\u1010\u1014\u103A\u1038 "
                       "\u1019\u103E\u102C \u1010\u103D\u1031\u1037\u1000\u103C\u1019\u101A\u103A\u104B "),
        QStringLiteral(
            "\u1021\u1019\u1031\u1000 "
            "\u1011\u1019\u1004\u103A\u1038\u1001\u103B\u1000\u103A\u1014\u1031\u1010\u101A\u103A\u104B "),
        QStringLiteral(
            "\u1019\u102D\u102F\u1038\u101B\u103D\u102C\u1000\u103B \u1014\u1031\u1010\u101A\u103A\u104B "),
    };
    static const QStringList sgaw = {
        QStringLiteral("\u1015\u103E\u1064\u1000\u100A\u102E\u1010\u1062\u103A\u1000\u1010\u1064\u104B "),
        QStringLiteral("\u1010\u1062\u103A\u1002\u1037\u1064\u1010\u1062\u103A\u101D\u1032 "
                       "\u1021\u1062\u1010\u1062\u103A\u104B "),
        QStringLiteral(
            "\u101A\u1000\u1062\u1038\u101C\u1064\u1010\u1062\u103A\u1019\u1062\u1010\u1062\u103A\u104B "),
        QStringLiteral("\u1015\u103E\u1064\u101E\u1064\u1002\u1062\u101C\u1061 "
                       "\u1010\u1062\u103A\u1000\u1036\u1062\u104B "),
    };
    static const QStringList tasks = {
        QStringLiteral("Buy rice and cooking oil"),
        QStringLiteral("\u1006\u1031\u1038\u101B\u102F\u1036\u101E\u103D\u102C\u1038\u101B\u1014\u103A"),
        QStringLiteral("\u1000\u1061\u1010\u1062\u103A\u1015\u103E\u1064"),
        QStringLiteral("Send the photos to Naw Paw"),
        QStringLiteral("Pay the electricity bill"),
        QStringLiteral("\u1005\u102C\u1021\u102F\u1015\u103A "
                       "\u1015\u103C\u1014\u103A\u1015\u1031\u1038\u101B\u1014\u103A"),
    };
    static const QStringList papers = {QStringLiteral("plain"), QStringLiteral("lines"),
                                       QStringLiteral("grid"), QStringLiteral("dots")};
    static const QStringList colors = {QStringLiteral("paper"), QStringLiteral("cream"),
                                       QStringLiteral("mint"), QStringLiteral("sky"),
                                       QStringLiteral("graphite")};

    // The unsigned product wraps modulo 2^32: index 0 seeds 17 and index 1 seeds 2654435778. The
    // C++ standard fixes the output of mt19937, whereas library distributions may differ between
    // implementations, so the draws below use plain remainders. Adding, dropping or reordering a
    // draw changes the rest of the note.
    std::mt19937 random(std::uint32_t(index) * 2654435761u + 17u);
    const auto pick = [&random](const QStringList &list) {
        return list.at(int(random() % std::uint32_t(list.size())));
    };
    StoredNote note;
    const model::TextAttributes body = model::defaultAttributes();
    model::TextAttributes done = body;
    done.strikethroughStyle = 1;
    done.foregroundColor = model::TextColor::role(model::ColorRole::secondaryLabel);

    QString plain;
    // The length is checked before each sentence, so the body ends at 760 UTF-16 units or more,
    // past that by less than one sentence and a line break.
    while (plain.size() < 760) {
        QString sentence;
        switch (random() % 3) {
        case 0:
            sentence = pick(english);
            break;
        case 1:
            sentence = pick(myanmar);
            break;
        default:
            sentence = pick(sgaw);
            break;
        }
        plain += sentence;
        if (random() % 4 == 0)
            plain += QLatin1Char('\n');
    }
    note.text.append(plain, body);
    // Notes 0, 3, 6 and so on get 3 to 7 items. Each item brings its own leading line break, so a
    // body that already ends in one leaves an empty line before the list.
    if (index % 3 == 0) {
        const int items = 3 + int(random() % 5);
        for (int item = 0; item < items; ++item) {
            const bool isDone = random() % 3 == 0;
            note.text.append(QStringLiteral("\n"), body);
            note.text.append(isDone ? QStringLiteral("\u2611 ") : QStringLiteral("\u2610 "), body);
            note.text.append(pick(tasks), isDone ? done : body);
        }
    }
    // Uses the same remainder as the checklist test, so "To do" titles fall on the notes that have
    // a checklist.
    switch (index % 3) {
    case 0:
        note.title = QStringLiteral("To do %1").arg(index);
        break;
    case 1:
        note.title = QStringLiteral("\u1019\u103E\u1010\u103A\u1005\u102F %1").arg(index);
        break;
    default:
        note.title = QStringLiteral("\u1010\u1062\u103A\u1000\u1010\u1064 %1").arg(index);
        break;
    }
    note.paper = papers.at(index % papers.size());
    // The color moves on after four notes, once the papers have gone round, so all 20 pairs occur
    // before any repeats: index 7 gives dots on cream (7 % 4 = 3, 7 / 4 = 1).
    note.background = colors.at((index / 4) % colors.size());
    // Created over about six years, each changed some time after.
    note.createdAt = qint64(1'600'000'000'000) + qint64(index) * 1'900'000;
    // The draw is below 86,400,000, the milliseconds in a day; times 30 it puts the change less
    // than 30 days after creation, and a draw of 0 makes both times equal.
    note.modifiedAt = note.createdAt + qint64(random() % 86'400'000) * 30;
    return note;
}

// Writes `count` realistic notes into the store in `directory` (made if needed).
inline bool fillRealisticStore(const QString &directory, int count)
{
    return fillStoreWith(directory, count, realisticNote);
}

} // namespace quillo::bench
