#!/usr/bin/env bash
# LPT1 into a file and into a PDF, for a user without a printer.
# - file:PATH appends each listing to PATH (made with the user's umask): the bytes as a printer
#   gets them, or with VORTANEX_LPT1_FORMAT=text the text alone, every line (the last one too) ending in a line feed;
# - pdf:PATH makes each listing a PDF, as the printer prints it: one 8.5 x 11 inch page, the 46
#   lines 10 characters to the inch; the second listing of the run is PATH numbered;
# - a file that cannot be made, and a cairo that lacks a function (no cairo): "Device
#   unavailable", and the reason on standard error.
. "$(dirname "$0")/lib.sh"

listing="$(dirname "$0")/../data/listing_1296_20.bin"
with_standard_error=(sh -c 'umask 027; exec "$0" 2>"$1"' "$VORTANEX_BIN")

# print_twice SETTING...: one run that prints two listings and quits.
print_twice() {
  start_program "$@"
  local pass
  for pass in 1 2; do
    answer_questions 1296 20 p
    wait_for_row 10 "    Required frequency of operation in MHz ?"
  done
  quit_at_the_question "after two listings"
}

# Raw: the printer's bytes, a new file with the user's umask.
raw="$VX_DIR/listings.bin"
print_twice -e "VORTANEX_LPT1=file:$raw" -- "${with_standard_error[@]}" "$VX_DIR/raw.err"
cmp <(cat "$listing" "$listing") "$raw" || fail "file: does not hold the two listings byte for byte"
assert_equal 640 "$(stat -c %a "$raw")" "the new file's mode under umask 027"
assert_equal "" "$(cat "$VX_DIR/raw.err")" "standard error after printing into a file"

# Text, appended to what the file held: no set-up bytes, no carriage returns.
text="$VX_DIR/listings.txt"
printf 'kept\n' >"$text"
print_twice -e "VORTANEX_LPT1=file:$text" -e VORTANEX_LPT1_FORMAT=text
one_listing_text() { tail -c +5 "$listing" | tr -d '\r'; }
cmp <(printf 'kept\n'; one_listing_text; echo; one_listing_text; echo) "$text" ||
  fail "file: in the text format does not hold the text of two listings after what it held"

# PDF: one document per listing.
pdf="$VX_DIR/design.pdf"
print_twice -e "VORTANEX_LPT1=pdf:$pdf"
[ -e "$VX_DIR/design-3.pdf" ] && fail "a third document for two listings"
# The 46 lines, read back in pdftotext's layout mode at the printer's pitch (-fixed: its first
# column three columns in), without
# the trailing blanks that a reader of a PDF cannot see.
tail -c +7 "$listing" | tr -d '\r' | sed 's/ *$//' >"$VX_DIR/listing.txt"
echo >>"$VX_DIR/listing.txt"
for document in "$pdf" "$VX_DIR/design-2.pdf"; do
  [ -s "$document" ] || fail "no $document"
  info=$(pdfinfo "$document") || fail "pdfinfo cannot read $document"
  [[ $info == *"Pages:           1"* ]] || fail "$document: not one page: $info"
  [[ $info == *"Page size:       612 x 792 pts"* ]] || fail "$document: not 8.5 x 11 inches: $info"
  pdftotext -fixed 7.2 "$document" - | tr -d '\f' | sed 's/^   //' >"$VX_DIR/read_back.txt"
  assert_equal 46 "$(wc -l <"$VX_DIR/read_back.txt")" "lines in $document"
  diff "$VX_DIR/listing.txt" "$VX_DIR/read_back.txt" || fail "$document does not show the listing"
done

# A file that cannot be made: "Device unavailable" (at the first byte for file:, once the listing
# is whole for pdf:), and the system's reason on standard error.
for form in file pdf; do
  start_program -e "VORTANEX_LPT1=$form:$VX_DIR/no_such_folder/design" -- \
    "${with_standard_error[@]}" "$VX_DIR/$form.err"
  answer_questions 1296 20 p
  expect_fatal_error "Device unavailable"
  assert_equal "vortanex: LPT1 is $form:$VX_DIR/no_such_folder/design: No such file or directory; see VORTANEX_LPT1 in vortanex(1)" \
    "$(cat "$VX_DIR/$form.err")" "standard error when $form: cannot make its file"
done

# A cairo without every function: the run ends as for a missing device, and says why.
mkdir -p "$VX_DIR/lib"
echo 'extern "C" void cairo_create() {}' | ${CXX:-c++} -shared -fPIC -x c++ - -o "$VX_DIR/lib/libcairo.so.2" ||
  fail "could not build the stub cairo"
start_program -e "VORTANEX_LPT1=pdf:$VX_DIR/stub.pdf" -e "LD_LIBRARY_PATH=$VX_DIR/lib" -- \
  "${with_standard_error[@]}" "$VX_DIR/stub.err"
answer_questions 1296 20 p
expect_fatal_error "Device unavailable"
assert_equal "vortanex: LPT1 is pdf:$VX_DIR/stub.pdf: no cairo for the PDF (libcairo.so.2 lacks cairo_destroy); see VORTANEX_LPT1 in vortanex(1)" \
  "$(cat "$VX_DIR/stub.err")" "standard error with a cairo that lacks a function"
[ -e "$VX_DIR/stub.pdf" ] && fail "a document without cairo"

pass "file: two listings byte for byte, and as text; pdf: two numbered one-page letter documents of the 46 lines; a missing folder and a stub cairo refused"
