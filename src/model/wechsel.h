#pragma once

#include <functional>
#include <string>
#include <vector>

// Replacing files of a project folder together (a page's scan and "config.ini"), so that a
// process ended at any moment leaves them all as they were or all new. The new files are
// written first as locked temporary files beside the old ones (TLockedTempFile); then a
// small journal naming the renames and removals is saved, from which moment the change
// counts as made; the steps are made in its order and the journal is removed. The instance
// that holds the project completes a journal it finds when it opens the project
// (VollendeWechsel), before it removes the temporary files of changes that never got so far.

// The journal, in the project folder.
inline const std::string kWechselDatei = "wechsel.journal";

// One step of a change; names are file names inside the project folder.
struct TWechselSchritt {
  enum Art {
    kErsetze,   // the temporary file `von` replaces `nach`
    kNeu,       // the temporary file `von` becomes `nach`, which must not be there
    kEntferne,  // the file `von` is removed (the old scan that a new name replaces)
  };
  Art art = kErsetze;
  std::string von;
  std::string nach;
  bool operator==(const TWechselSchritt&) const = default;
};

// Makes the change in `ordner` (a folder path ending in "/"). 0 when it is made (or, after a
// failing rename midway, when it is completed as the project opens), else why nothing
// changed, as an errno value: EEXIST when the name of a kNeu step is taken (the temporary
// files are removed then), EBUSY when an earlier change there cannot be completed.
int WechsleDateien(const std::string& ordner, const std::vector<TWechselSchritt>& schritte);

// Completes the change whose journal lies in `ordner`: the steps not made yet are made. When
// none was made and the first cannot be (a file took the name of a kNeu step meanwhile), the
// change is dropped with its temporary files instead. True when no journal is left.
bool VollendeWechsel(const std::string& ordner);

// The journal text of a change, and the steps read back from one (false when the text is
// not such a journal, or names a file outside the folder).
std::string WechselText(const std::vector<TWechselSchritt>& schritte);
bool LeseWechsel(const std::string& text, std::vector<TWechselSchritt>& schritte);

// Called after each step of a change on the disk, with a word for the step (tests stop a
// run there, as a killed process would). Empty in the program.
inline std::function<void(const std::string&)> NachDateiSchritt;
void MeldeDateiSchritt(const std::string& schritt);
