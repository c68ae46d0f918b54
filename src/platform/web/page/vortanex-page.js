// The page around Vortanex's WebAssembly module: xterm.js as its 80 x 25 screen, sized to the
// window, the keyboard (a hidden text field, so that a phone's on-screen keyboard types too), the
// bell, the print view that stands for LPT1, and the lines around the screen. The module reaches
// it as Module.page (src/platform/web/browser_console.cpp, browser_printer.cpp).
//
// It is the start of the module's loader, vortanex.js (emscripten's --pre-js), the last script of
// the page's body: index.html has fetched and compiled the module from its first moment
// (window.vortanexModule), the program writes its first screen while xterm.js (window.XtermJs, a
// deferred script) and the font are still on their way, and the screen, once open, shows it.
(() => {
const servedOverHttp = location.protocol !== 'file:';

// The 16 colours of the PC's text palette, in the terminal's colour order (the program's output
// swaps blue and red into place).
const pcPalette = {
  black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
  blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
  brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
  brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
};
const fontFamily = '"Vortanex Mono", "DejaVu Sans Mono", monospace';
// The screen takes the font size that fits the window, in quarter pixels, but never less than
// this: a smaller window scrolls instead.
const smallestFontSize = 11;
const largestFontSize = 40;
const columns = 80;
const rows = 25;
const linesPerInch = 6;
// The PC's cursor blinks about four times a second; one timer does it, so that a waiting page
// wakes only for that (xterm.js's own blinking animates at the display's frame rate). Like a
// desktop's text cursor it stops blinking when nothing has happened for a while, and the waiting
// page then does nothing at all.
const cursorBlinkMs = 266;
const cursorBlinkForMs = 10000;
const cursorShapes = { hidden: 0, underline: 1, halfBlock: 2 };

// The loader comes last in the page's body: the elements are there.
const mainElement = document.querySelector('main');
const screenElement = document.getElementById('screen');
const focusHint = document.getElementById('focus-hint');
const statusText = document.getElementById('status-text');
const statusAction = document.getElementById('status-action');
const printView = document.getElementById('print-view');
const printPageSize = document.getElementById('print-page-size');

const cursorElement = document.createElement('div');
cursorElement.id = 'cursor';
cursorElement.hidden = true;
let cursorShape = cursorShapes.hidden;
let cursorBlinkTimer = null;

const keyInput = document.createElement('textarea');
keyInput.id = 'key-input';
keyInput.setAttribute('aria-label', 'Keyboard input for the Vortanex screen');
Object.entries({ autocomplete: 'off', autocorrect: 'off', autocapitalize: 'off',
  spellcheck: 'false', enterkeyhint: 'enter', rows: '1' })
  .forEach((attribute) => keyInput.setAttribute(attribute[0], attribute[1]));

let started = false;
let running = false;
let wakeWaitingProgram = null;
let audio = null;
// The page asks before it is left only once the user has answered a question: typed something
// and pressed Enter.
let typedSinceEnter = false;
let answered = false;

function showStatus(text, action) {
  statusText.textContent = text;
  statusAction.hidden = !action;
  if (action) {
    statusAction.textContent = action.label;
    statusAction.onclick = action.run;
  }
}

// Strings go to the module as UTF-8 in its own memory, freed once the call returns.
function withStrings(strings, call) {
  const pointers = strings.map((text) => {
    const size = Module.lengthBytesUTF8(text) + 1;
    const pointer = Module._malloc(size);
    Module.stringToUTF8(text, pointer, size);
    return pointer;
  });
  try {
    return call(...pointers);
  } finally {
    pointers.forEach((pointer) => Module._free(pointer));
  }
}

function noteTyped(isEnter) {
  if (isEnter && typedSinceEnter) answered = true;
  typedSinceEnter = !isEnter;
}

// A key press with its `key`, `code` and modifiers (1 Shift, 2 Ctrl, 4 Alt, 8 Meta): true when
// the program takes it.
function sendKey(key, code, modifiers) {
  const taken = withStrings([key, code], (k, c) => Module._vortanex_web_key(k, c, modifiers)) !== 0;
  if (taken) noteTyped(key === 'Enter');
  return taken;
}

// Text that arrives without a key press of its own (a paste, an input method, an on-screen
// keyboard): typed in, line ends as Enter.
function sendText(text) {
  if (!text) return;
  for (const character of text) noteTyped(character === '\n' || character === '\r');
  withStrings([text], (pointer) => Module._vortanex_web_text(pointer));
}

function modifiersOf(event) {
  // AltGr makes characters: it is neither Ctrl nor Alt to the program.
  const altGraph = event.getModifierState && event.getModifierState('AltGraph');
  return (event.shiftKey ? 1 : 0) | (event.ctrlKey && !altGraph ? 2 : 0) |
    (event.altKey && !altGraph ? 4 : 0) | (event.metaKey ? 8 : 0);
}

function beep() {
  try {
    audio = audio || new AudioContext();
    const tone = audio.createOscillator();
    const volume = audio.createGain();
    tone.frequency.value = 800;
    volume.gain.value = 0.1;
    tone.connect(volume).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.15);
  } catch (error) {
    // no sound on this browser: the bell stays silent
  }
}

// --- the screen's size

// The font's cell per pixel of font size, measured as xterm.js measures it.
function cellPerFontPixel() {
  const context = new OffscreenCanvas(1, 1).getContext('2d');
  context.font = `100px ${fontFamily}`;
  const metrics = context.measureText('W');
  return { width: metrics.width / 100,
    height: (metrics.fontBoundingBoxAscent + metrics.fontBoundingBoxDescent) / 100 };
}

// The screen's size in CSS pixels at a font size, with xterm.js's rounding of the row height to
// whole device pixels.
function screenSizeAt(fontSize, cell) {
  const dpr = window.devicePixelRatio || 1;
  return { width: columns * cell.width * fontSize,
    height: rows * Math.ceil(cell.height * fontSize * dpr) / dpr };
}

// The largest font size at which the screen fits the window beside everything else on the page,
// but not below the smallest readable one.
function fittingFontSize() {
  const cell = cellPerFontPixel();
  const screenNow = terminal && terminal.element
    ? terminal.element.querySelector('.xterm-screen').getBoundingClientRect()
    : { width: 0, height: 0 };
  const box = screenElement.getBoundingClientRect();
  const mainStyle = getComputedStyle(mainElement);
  const aroundWidth = box.width - screenNow.width +
    parseFloat(mainStyle.paddingLeft) + parseFloat(mainStyle.paddingRight);
  const aroundHeight = mainElement.getBoundingClientRect().height - screenNow.height;
  const width = document.documentElement.clientWidth - aroundWidth;
  const height = window.innerHeight - aroundHeight;
  let size = Math.min(width / (columns * cell.width), height / (rows * cell.height), largestFontSize);
  size = Math.floor(size * 4) / 4;
  for (;;) {
    const fits = screenSizeAt(size, cell);
    if (size <= smallestFontSize || (fits.width <= width && fits.height <= height)) break;
    size -= 0.25;
  }
  return Math.max(smallestFontSize, size);
}

let fitPending = false;
function fitScreen() {
  fitPending = false;
  const size = fittingFontSize();
  if (size !== terminal.options.fontSize) terminal.options.fontSize = size;
  showCursor();
}

window.addEventListener('resize', () => {
  if (!(terminal && terminal.element) || fitPending) return;
  fitPending = true;
  requestAnimationFrame(fitScreen);
});

// --- the terminal

let terminal = null;
let writtenBeforeOpen = [];

function makeTerminal() {
  terminal = new window.XtermJs.Terminal({
    cols: columns,
    rows,
    scrollback: 0,
    fontFamily,
    fontSize: fittingFontSize(),
    // The keys come through the page's own text field, not xterm.js's.
    disableStdin: true,
    // xterm.js's own cursor is not seen: the page draws the PC's cursor mark over the screen.
    cursorStyle: 'underline',
    cursorBlink: false,
    cursorInactiveStyle: 'none',
    minimumContrastRatio: 1,
    theme: Object.assign({ background: '#000000', foreground: pcPalette.white,
      cursor: 'transparent', cursorAccent: '#000000' }, pcPalette),
  });
  terminal.onBell(beep);
  for (const bytes of writtenBeforeOpen) terminal.write(bytes, showCursor);
  writtenBeforeOpen = null;
}

const keysAreHere = () => document.activeElement === keyInput && document.hasFocus();

// The hint says where the keys went; it is not needed once the run is over.
function showFocusHint() {
  focusHint.classList.toggle('away', !running || keysAreHere());
}

function takeKeys() {
  if (running) keyInput.focus({ preventScroll: true });
}

// The cursor mark in the cell of xterm.js's cursor: an underline two sixteenths of the cell high,
// or its lower half; blinking while the screen has the keys. The text field follows it.
function showCursor() {
  if (!(terminal && terminal.element)) return;
  const screen = terminal.element.querySelector('.xterm-screen');
  const cellWidth = screen.clientWidth / terminal.cols;
  const cellHeight = screen.clientHeight / terminal.rows;
  const height = cursorShape === cursorShapes.halfBlock ? cellHeight / 2 : Math.max(2, cellHeight / 8);
  const { cursorX, cursorY } = terminal.buffer.active;
  Object.assign(cursorElement.style, {
    left: `${cursorX * cellWidth}px`, top: `${(cursorY + 1) * cellHeight - height}px`,
    width: `${cellWidth}px`, height: `${height}px`,
  });
  Object.assign(keyInput.style, {
    left: `${cursorX * cellWidth}px`, top: `${cursorY * cellHeight}px`,
    width: `${cellWidth}px`, height: `${cellHeight}px`,
  });
  cursorElement.hidden = cursorShape === cursorShapes.hidden || !running;
  cursorElement.classList.remove('blink-off');
  clearInterval(cursorBlinkTimer);
  cursorBlinkTimer = null;
  if (!cursorElement.hidden && keysAreHere()) {
    const blinkUntil = Date.now() + cursorBlinkForMs;
    cursorBlinkTimer = setInterval(() => {
      const stop = Date.now() >= blinkUntil;
      cursorElement.classList.toggle('blink-off', !stop && !cursorElement.classList.contains('blink-off'));
      if (stop) clearInterval(cursorBlinkTimer);
    }, cursorBlinkMs);
  }
}

// --- the keys

// Every key press the program has a PC key for is the program's while the screen has the keys,
// Backspace, Tab, F5 and the rest included; the others (modifiers alone, Meta, the paste keys)
// stay the browser's. An on-screen keyboard's characters and an input method's text arrive as
// text in the field instead, and are typed in from there.
keyInput.addEventListener('keydown', (event) => {
  if (!running) return;
  if (event.isComposing || ['Dead', 'Process', 'Unidentified'].includes(event.key)) return;
  if (sendKey(event.key, event.code, modifiersOf(event))) {
    event.preventDefault();
    event.stopPropagation();
  }
});
function typeFieldText() {
  const text = keyInput.value;
  keyInput.value = '';
  if (running) sendText(text);
}
keyInput.addEventListener('input', (event) => {
  if (event.isComposing) return;  // typed in once the input method has settled on it
  if (event.inputType === 'deleteContentBackward' && running) sendKey('Backspace', 'Backspace', 0);
  typeFieldText();
});
keyInput.addEventListener('compositionend', typeFieldText);
keyInput.addEventListener('paste', (event) => {
  event.preventDefault();
  if (running) sendText(event.clipboardData.getData('text/plain'));
});
keyInput.addEventListener('focus', () => { showCursor(); showFocusHint(); });
keyInput.addEventListener('blur', () => { showCursor(); showFocusHint(); });
window.addEventListener('focus', () => { showCursor(); showFocusHint(); });
window.addEventListener('blur', () => { showCursor(); showFocusHint(); });

// A click anywhere on the page gives the keys back to the screen, unless it was on a control of
// its own or ended a selection of text.
document.addEventListener('click', (event) => {
  if (event.target.closest('button, a, input, select, textarea:not(#key-input)')) return;
  if (!window.getSelection().isCollapsed) return;
  takeKeys();
});

window.addEventListener('beforeunload', (event) => {
  // Ctrl-W and the like are the browser's alone: once there is something to lose, ask first.
  if (running && answered) {
    event.preventDefault();
    event.returnValue = '';
  }
});

// --- what the module calls

const page = {
  write(bytes) {
    if (terminal) terminal.write(bytes, showCursor);
    else writtenBeforeOpen.push(bytes);
  },
  cursor(shape) {
    cursorShape = shape;
    showCursor();
  },
  // Resolves when a key has come in, or after `milliseconds` (never, when negative).
  waitForKey(milliseconds) {
    return new Promise((resolve) => {
      let timer = null;
      wakeWaitingProgram = () => {
        wakeWaitingProgram = null;
        if (timer !== null) clearTimeout(timer);
        resolve();
      };
      if (milliseconds >= 0) timer = setTimeout(wakeWaitingProgram, milliseconds);
    });
  },
  keyWaiting() {
    if (wakeWaitingProgram) wakeWaitingProgram();
  },
  sleep(milliseconds) {
    return new Promise((resolve) => setTimeout(resolve, milliseconds));
  },
  // A print job: pages of lines (line feeds between lines, form feeds between pages) on paper 8.5
  // inches wide and `pageLengthLines` / 6 inches long. The print dialog opens once the module has
  // given control back to the browser, with the job's name as the document's.
  print(jobName, pageLengthLines, text) {
    const pageLength = pageLengthLines / linesPerInch;
    printPageSize.textContent = `@page { size: 8.5in ${pageLength}in; margin: 0; }`;
    const sheets = text.split('\f').map((pageText) => {
      const sheet = document.createElement('section');
      sheet.className = 'sheet';
      sheet.style.height = `${pageLength}in`;
      for (const line of pageText.replace(/\n$/, '').split('\n')) {
        const printed = document.createElement('div');
        printed.className = 'printed-line';
        printed.textContent = line;
        sheet.append(printed);
      }
      return sheet;
    });
    printView.replaceChildren(...sheets);
    document.body.classList.add('has-listing');
    const printJob = () => {
      const title = document.title;
      document.title = jobName || title;
      window.print();
      document.title = title;
    };
    showStatus('The listing went to the print dialog.', {
      label: 'Print again',
      run: () => { printJob(); takeKeys(); },
    });
    setTimeout(printJob, 0);
  },
  // The last screen stays, without a cursor: nothing more is typed there.
  runEnded() {
    running = false;
    showCursor();
    showFocusHint();
    showStatus('Vortanex has ended.', { label: 'Start again', run: () => location.reload() });
    statusAction.focus();
  },
};

function stopped(what) {
  running = false;
  showCursor();
  showFocusHint();
  showStatus(started ? `Vortanex stopped (${what}).` : `Vortanex could not start (${what}).`,
    { label: 'Start again', run: () => location.reload() });
}

// The screen is measured when it opens, so the font must be there first. xterm.js is a deferred
// script: there by the document's DOMContentLoaded, at the latest by its load event.
let screenOpening = false;
function openScreen(event) {
  if (screenOpening) return;
  if (!window.XtermJs) {
    if (event && event.type === 'load') stopped('xterm.js is missing');
    return;
  }
  screenOpening = true;
  document.fonts.load(`16px "Vortanex Mono"`).catch(() => {}).then(() => {
    makeTerminal();
    terminal.open(screenElement);
    const screen = terminal.element.querySelector('.xterm-screen');
    screen.append(cursorElement, keyInput);
    // xterm.js's own text field would take the keys on a click into the screen: they are the
    // page's field's.
    terminal.textarea.addEventListener('focus', () => keyInput.focus({ preventScroll: true }));
    showCursor();
    takeKeys();
    showFocusHint();
  });
}

// What the loader takes from the page: the module compiled from the start, instantiated with
// the loader's imports.
if (servedOverHttp) {
  window.addEventListener('unhandledrejection', (event) => {
    if (!started) stopped(String(event.reason));
  });
  Object.assign(Module, {
    page,
    // Compiled by now, it is instantiated at once and the program runs before this script ends.
    instantiateWasm(imports, receiveInstance) {
      if (window.vortanexCompiled) {
        const instance = new WebAssembly.Instance(window.vortanexCompiled, imports);
        receiveInstance(instance);
        return instance.exports;
      }
      window.vortanexModule.then((module) => WebAssembly.instantiate(module, imports))
        .then((instance) => receiveInstance(instance))
        .catch((error) => stopped(`vortanex.wasm: ${error.message || error}`));
      return {};
    },
    onRuntimeInitialized() {
      started = true;
      running = true;
      showStatus('');
      takeKeys();
      showFocusHint();
    },
    onAbort: stopped,
  });
} else {
  showStatus('Open this page from a web server (see the README): browsers load its ' +
    'WebAssembly module only from one, not from a file.');
  Module.instantiateWasm = () => ({});  // a module that never comes
}

openScreen();
document.addEventListener('DOMContentLoaded', openScreen);
window.addEventListener('load', openScreen);
})();
