// SPDX-License-Identifier: Zlib
#include "MapAssets.h"

namespace pellicor {
namespace cli {

// System fonts only: a web font would be a request.
const char kMapStyle[] = R"CSS(
:root { --good: #a5d6a7; --damaged: #d32f2f; --unreadable: #6a1b9a; --unread: #757575;
        --salvaged: #f9a825; --jump: #1565c0; }
* { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { font: 14px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, sans-serif; color: #1d1d1d;
       background: #fff; max-width: 1240px; margin: 1.2em auto; padding: 0 1em; }
h1 { font-size: 1.35em; margin: 0 0 .3em; }
h2 { font-size: 1.1em; margin: 1.6em 0 .2em; overflow-wrap: anywhere; }
.legend { margin: 0 0 .8em; color: #444; }
.legend span { display: inline-block; margin-right: 1.1em; white-space: nowrap; }
.legend i { display: inline-block; width: .9em; height: .9em; margin-right: .35em; vertical-align: -.1em; }
.facts { color: #555; margin: 0 0 .3em; }
.summary { margin: .2em 0 .5em; padding-left: 1.2em; }
svg.bar { display: block; width: 100%; height: auto; }
.good, i.good { fill: var(--good); background: var(--good); }
.k-damaged { fill: var(--damaged); background: var(--damaged); }
.k-unreadable { fill: var(--unreadable); background: var(--unreadable); }
.k-unread { fill: var(--unread); background: var(--unread); }
.k-salvaged { fill: var(--salvaged); background: var(--salvaged); }
i.k-jump { background: var(--jump); width: .25em !important; }
i.k-chapter { background: #333; width: .15em !important; }
.jump line { stroke: var(--jump); stroke-width: 2; }
.jump path { fill: var(--jump); }
.chapter { stroke: #333; stroke-width: 1.5; }
.tick { stroke: #bbb; }
.axis { font-size: 12px; fill: #555; }
.mark { cursor: pointer; outline: none; }
.mark:hover, .mark:focus, .mark.on { stroke: #000; stroke-width: 1.5; }
.details { min-height: 1.6em; background: #f4f4f4; border-radius: 4px; padding: .4em .7em; margin: .4em 0 .8em; }
.details table { margin-top: .3em; }
table.list { table-layout: fixed; width: 100%; border-collapse: collapse; font-variant-numeric: tabular-nums; }
.chunk { content-visibility: auto; }
col.c-row { width: 4.5em; } col.c-kind { width: 9em; } col.c-offset { width: 8.5em; } col.c-bytes { width: 7em; }
col.c-time { width: 7.5em; } col.c-lost { width: 6em; } col.c-where { width: 14em; }
th, td { overflow-wrap: anywhere; }
th, td { padding: 2px 10px 2px 4px; border-bottom: 1px solid #e2e2e2; text-align: left; vertical-align: top; }
th { border-bottom: 2px solid #bbb; }
td:nth-child(1), td:nth-child(3), td:nth-child(4) { text-align: right; }
tr td:nth-child(2)::before { content: ""; display: inline-block; width: .8em; height: .8em;
                             margin-right: .4em; vertical-align: -.05em; }
tr[data-kind=damaged] td:nth-child(2)::before { background: var(--damaged); }
tr[data-kind=unreadable] td:nth-child(2)::before { background: var(--unreadable); }
tr[data-kind=unread] td:nth-child(2)::before { background: var(--unread); }
tr[data-kind=salvaged] td:nth-child(2)::before { background: var(--salvaged); }
tr[data-kind=jump] td:nth-child(2)::before { background: var(--jump); width: .25em; }
tr.hit { background: #fff3bf; }
table.list tbody tr[id] { cursor: pointer; }
footer { margin-top: 2em; color: #777; font-size: .9em; }
@media print {
  body { max-width: none; margin: 0; }
  .details { display: none; }
  .chunk { content-visibility: visible; }
  tr { break-inside: avoid; }
}
)CSS";

// Only on a page with navigation findings: the stop signs over the bars
// and their rows.
const char kNavigationStyle[] = R"CSS(
:root { --navigation: #212121; }
.k-navigation { fill: var(--navigation); background: var(--navigation); }
.nav line { stroke: var(--navigation); stroke-width: 2; stroke-dasharray: 4 2; }
.nav rect { fill: var(--navigation); }
tr[data-kind=navigation] td:nth-child(2)::before { background: var(--navigation); }
)CSS";

// Only on a page with the decode check's stretches: their band.
const char kDecodedStyle[] = R"CSS(
:root { --decoded: #7b1fa2; }
.k-decoded { fill: var(--decoded); background: var(--decoded); }
rect.decoded { fill: var(--decoded); }
)CSS";

// Details of what is pointed at or clicked. The bar and the table are in
// the document already; this only copies the rows a mark stands for into
// the track's details box and marks them in the table. It builds nothing
// from text, so no name can turn into markup.
const char kMapScript[] = R"JS(
(function () {
  "use strict";
  var shown = 20;
  function rowsOf(mark) {
    var first = mark.getAttribute("data-first"), count = +mark.getAttribute("data-count");
    var cut = first.lastIndexOf("-") + 2, prefix = first.slice(0, cut), n = +first.slice(cut), rows = [];
    for (var i = 0; i < count; i++) {
      var row = document.getElementById(prefix + (n + i));
      if (row) rows.push(row);
    }
    return rows;
  }
  function show(mark, pin) {
    var track = mark.closest("section"), box = track.querySelector(".details");
    var rows = rowsOf(mark), head = track.querySelector("table.list thead");
    var columns = track.querySelector("table.list colgroup");
    box.textContent = "";
    var title = mark.querySelector("title");
    var line = document.createElement("div");
    line.textContent = title ? title.textContent : "";
    box.appendChild(line);
    var table = document.createElement("table");
    table.className = "list";
    if (columns) table.appendChild(columns.cloneNode(true));
    if (head) table.appendChild(head.cloneNode(true));
    var body = document.createElement("tbody");
    rows.slice(0, shown).forEach(function (r) { var c = r.cloneNode(true); c.removeAttribute("id"); body.appendChild(c); });
    table.appendChild(body);
    box.appendChild(table);
    if (rows.length) {
      var more = document.createElement("a");
      more.href = "#" + rows[0].id;
      more.textContent = rows.length > shown ? "and " + (rows.length - shown) + " more: in the table" : "in the table";
      box.appendChild(more);
    }
    if (!pin) return;
    track.querySelectorAll("tr.hit").forEach(function (r) { r.classList.remove("hit"); });
    track.querySelectorAll(".mark.on").forEach(function (m) { m.classList.remove("on"); });
    rows.forEach(function (r) { r.classList.add("hit"); });
    mark.classList.add("on");
  }
  // The mark that stands for a row of the table.
  function markFor(row) {
    var cut = row.id.lastIndexOf("-") + 2, prefix = row.id.slice(0, cut), n = +row.id.slice(cut);
    var marks = row.closest("section").querySelectorAll(".mark");
    for (var i = 0; i < marks.length; i++) {
      var first = marks[i].getAttribute("data-first"), at = first.lastIndexOf("-") + 2;
      var start = +first.slice(at);
      if (first.slice(0, at) === prefix && n >= start && n < start + +marks[i].getAttribute("data-count"))
        return marks[i];
    }
    return null;
  }
  // A link to a row (page.html#t0-s12) opens with that row's details.
  function fromHash() {
    var row = location.hash && document.getElementById(decodeURIComponent(location.hash.slice(1)));
    var mark = row && row.tagName === "TR" ? markFor(row) : null;
    if (mark) show(mark, true);
  }
  function markOf(e) { return e.target.closest ? e.target.closest(".mark") : null; }
  document.addEventListener("mouseover", function (e) { var m = markOf(e); if (m) show(m, false); });
  document.addEventListener("focusin", function (e) { var m = markOf(e); if (m) show(m, false); });
  document.addEventListener("click", function (e) {
    var m = markOf(e), row = e.target.closest && e.target.closest("table.list tr[id]");
    if (!m && row) m = markFor(row);
    if (m) show(m, true);
  });
  document.addEventListener("keydown", function (e) {
    var m = markOf(e);
    if (m && (e.key === "Enter" || e.key === " ")) { e.preventDefault(); show(m, true); }
  });
  window.addEventListener("hashchange", fromHash);
  // How long the page took to be ready, for the benchmark.
  window.addEventListener("load", function () {
    fromHash();
    document.documentElement.setAttribute("data-load-ms", performance.now().toFixed(1));
  });
})();
)JS";

} // namespace cli
} // namespace pellicor
