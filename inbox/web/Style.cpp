/*
 * Supplies the one CSS text for every page as a single string, built once and returned by
 * reference. WebApp serves it at /style.css, which is the only source of styles the pages'
 * Content-Security-Policy allows. The selectors are the classes the pages' HTML must carry, such
 * as the markers, table.reports, table.questions, section.details and section.files. A class
 * renamed on either side needs the same change on the other.
 */
#include "Pages.h"

namespace inbox::web {

// One style sheet for every page. The print rules make a report page a clean document:
// no navigation or forms, black on white, groups kept whole, "No" answers still marked
// without colour, link targets written out where they matter.
const std::string& StyleSheet()
{
    // The raw-string delimiter CSS lets quotes, backslashes and parentheses stand unescaped; the
    // text only must never contain the closing sequence. As a function-local static, the string is
    // initialised exactly once on the first call, even if several request threads call at the same
    // moment. Colours used by several rules are custom properties in :root, so changing --no and
    // --no-bg changes every "No" marker and row together; the print rules override them with black
    // and no background. In print, thead as table-header-group asks the browser to repeat a
    // table's header row on each printed page.
    static const std::string css = R"CSS(
:root { --ink: #1d2430; --muted: #5b6472; --line: #d5d9e0; --accent: #1f5f9e; --no: #b3261e; --no-bg: #fdecea; }
* { box-sizing: border-box; }
body { margin: 0; font: 15px/1.45 system-ui, "DejaVu Sans", Arial, sans-serif; color: var(--ink); background: #f5f6f8; }
header.site { display: flex; gap: 2em; align-items: baseline; padding: .6em 1.5em; background: #24344d; color: #fff; }
header.site .brand { font-weight: 600; }
header.site nav a { color: #cfe0f5; margin-right: 1.2em; text-decoration: none; }
header.site nav a.current { color: #fff; border-bottom: 2px solid #fff; }
main { max-width: 1200px; margin: 0 auto; padding: 1em 1.5em 3em; }
h1 { font-size: 1.5em; margin: .4em 0 .6em; }
h2 { font-size: 1.15em; margin: 0 0 .5em; color: var(--accent); }
h3 { font-size: 1em; margin: .6em 0 .3em; }
a { color: var(--accent); }
table { border-collapse: collapse; width: 100%; background: #fff; }
th, td { text-align: left; vertical-align: top; padding: .35em .6em; border-bottom: 1px solid var(--line); }
thead th { background: #eef1f5; font-weight: 600; }
form.search { background: #fff; border: 1px solid var(--line); padding: .8em 1em; margin-bottom: 1em; }
form.search label { display: inline-block; margin: .2em 1em .2em 0; }
form.search input[type=search] { width: 24em; }
form.search details { margin: .4em 0; }
.filters { margin: .4em 0; }
.filters a { margin-left: 1em; }
.count { color: var(--muted); }
.pages { margin-top: 1em; }
.pages a { margin-right: 1.5em; }
.marker-no { display: inline-block; color: var(--no); background: var(--no-bg); border: 1px solid var(--no);
             border-radius: 3px; padding: 0 .35em; font-weight: 700; }
.marker-missing { color: #8a5300; background: #fff4d6; border: 1px solid #c98a00; border-radius: 3px; padding: 0 .35em; }
.marker-quarantine { color: var(--no); border: 1px dashed var(--no); border-radius: 3px; padding: 0 .35em; }
.marker-duplicate { color: var(--muted); border: 1px dashed var(--muted); border-radius: 3px; padding: 0 .35em; }
.meta { color: var(--muted); }
.duplicate { background: #fff4d6; border: 1px solid #c98a00; padding: .5em .8em; }
section { background: #fff; border: 1px solid var(--line); padding: .8em 1em; margin: 0 0 1em; }
table.fields th { width: 16em; font-weight: 600; color: var(--muted); }
tr.missing th { color: #8a5300; }
table.questions td.question-text { width: 45%; }
table.team { width: auto; }
table.team td { border: none; padding: 0 1.5em .2em 0; }
table.team td.done { color: var(--muted); }
table.questions td.answer { width: 8em; white-space: nowrap; }
tr.answer-no { background: var(--no-bg); }
tr.answer-none td.answer { color: var(--muted); font-style: italic; }
td.comment, .problem { overflow-wrap: anywhere; }
.problem { border-left: 3px solid var(--line); padding: .3em .8em; margin-top: .6em; }
.none { color: var(--muted); font-style: italic; }
td.size { white-space: nowrap; width: 8em; }
table.reports td { white-space: nowrap; }
table.reports td.customer { white-space: normal; overflow-wrap: anywhere; }
table.reports td.notes { white-space: normal; }
.marker-no, .marker-missing, .marker-duplicate { white-space: nowrap; }
code { font-size: .85em; overflow-wrap: anywhere; }

@media print {
  @page { margin: 15mm 12mm; }
  body { background: #fff; color: #000; font-size: 10.5pt; }
  header.site, form.search, .pages, nav { display: none; }
  main { max-width: none; padding: 0; }
  section { border: none; padding: 0; margin: 0 0 6mm; }
  h2 { color: #000; border-bottom: 1pt solid #000; padding-bottom: 1mm; }
  section.details, tr { break-inside: avoid; page-break-inside: avoid; }
  h1, h2, h3 { break-after: avoid; page-break-after: avoid; }
  thead { display: table-header-group; }
  th, td { border-bottom: .5pt solid #999; }
  thead th { background: none; }
  tr.answer-no { background: none; }
  .marker-no { color: #000; background: none; border: 1.5pt solid #000; }
  a { color: #000; text-decoration: none; }
  section.files table a::after { content: none; }
}
)CSS";
    // The reference stays valid for the whole program. Reply takes its body by value, so each
    // /style.css answer copies the text.
    return css;
}

}  // namespace inbox::web
