#pragma once
// The text of a page's HTML, for a clipboard that holds no plain text: some
// browsers and pages copy only markup, and a digest copied from a page must
// read the same either way. Written once, for every toolkit; each toolkit
// only fetches the HTML.

#include <string>
#include <string_view>

// What the markup says as plain text (UTF-8 in, UTF-8 out): tags, comments
// and the contents of <script> and <style> dropped; a line break for <br>
// and at the end of a paragraph, a block, a list item or a table's row; a
// tab between a row's cells, so that a copied row stays one line; the
// character references decoded (&amp; &lt; &gt; &quot; &apos; &#39; &nbsp;,
// &#NNN; and &#xHH;, a reference to no character giving U+FFFD). Spaces and
// line breaks of the markup itself stay as written, but for the blanks
// between a table's rows and cells, which are no cell's text (a browser
// shows none). One pass over the input, never past its end: markup that is
// not HTML gives some text, never a failure.
std::string TextOfHtml(std::string_view html);

// The HTML of a Windows "HTML Format" block: a header of Name:value lines
// whose StartFragment and EndFragment give the copied fragment's byte
// offsets in the block (UTF-8). The fragment when they lie within the block,
// after the header, in order; otherwise the whole HTML (StartHTML to EndHTML
// when those do, else all that follows the header). A view into block.
std::string_view HtmlOfClipboardBlock(std::string_view block);
