// The page around Vortanex's WebAssembly module: xterm.js as its 80 x 25 screen, the keyboard,
// the bell, the print view that stands for LPT1, and the status line under the screen. The
// module reaches it as Module.page (src/platform/web/browser_console.cpp, browser_printer.cpp).
'use strict';

(() => {
  // The 16 colours of the PC's text palette, in the terminal's colour order (the program's
  // output swaps blue and red into place).
  const pcPalette = {
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
    brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
  };
  const fontFamily = '"Vortanex Mono", "DejaVu Sans Mono", monospace';
  const fontSize = 18;
  const linesPerInch = 6;
  // The PC's cursor blinks about four times a second; one timer does it, so that a waiting page
  // wakes only for that (xterm.js's own blinking animates at the display's frame rate). Like a
  // desktop's text cursor it stops blinking when nothing has happened for a while, and the
  // waiting page then does nothing at all.
  const cursorBlinkMs = 266;
  const cursorBlinkForMs = 10000;
  const cursorShapes = { hidden: 0, underline: 1, halfBlock: 2 };

  const screenElement = document.getElementById('screen');
  const statusText = document.getElementById('status-text');
  const statusAction = document.getElementById('status-action');
  const printView = document.getElementById('print-view');
  const printPageSize = document.getElementById('print-page-size');

  const cursorElement = document.createElement('div');
  cursorElement.id = 'cursor';
  cursorElement.hidden = true;
  let cursorShape = cursorShapes.hidden;
  let cursorBlinkTimer = null;

  let started = false;
  let running = false;
  let wakeWaitingProgram = null;
  let audio = null;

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

  const terminal = new Terminal({
    cols: 80,
    rows: 25,
    scrollback: 0,
    fontFamily,
    fontSize,
    // xterm.js's own cursor is not seen: the page draws the PC's cursor mark over the screen.
    cursorStyle: 'underline',
    cursorBlink: false,
    cursorInactiveStyle: 'none',
    minimumContrastRatio: 1,
    theme: { background: '#000000', foreground: pcPalette.white, cursor: 'transparent',
      cursorAccent: '#000000', ...pcPalette },
  });

  // The cursor mark in the cell of xterm.js's cursor: an underline two sixteenths of the cell
  // high, or its lower half; blinking while the screen has the focus.
  function showCursor() {
    const screen = terminal.element.querySelector('.xterm-screen');
    const cellWidth = screen.clientWidth / terminal.cols;
    const cellHeight = screen.clientHeight / terminal.rows;
    const height = cursorShape === cursorShapes.halfBlock ? cellHeight / 2 : Math.max(2, cellHeight / 8);
    const { cursorX, cursorY } = terminal.buffer.active;
    Object.assign(cursorElement.style, {
      left: `${cursorX * cellWidth}px`, top: `${(cursorY + 1) * cellHeight - height}px`,
      width: `${cellWidth}px`, height: `${height}px`,
    });
    cursorElement.hidden = cursorShape === cursorShapes.hidden;
    cursorElement.classList.remove('blink-off');
    clearInterval(cursorBlinkTimer);
    cursorBlinkTimer = null;
    const focused = document.activeElement === terminal.textarea;
    if (!cursorElement.hidden && focused && running) {
      const blinkUntil = Date.now() + cursorBlinkForMs;
      cursorBlinkTimer = setInterval(() => {
        const stop = Date.now() >= blinkUntil;
        cursorElement.classList.toggle('blink-off', !stop && !cursorElement.classList.contains('blink-off'));
        if (stop) clearInterval(cursorBlinkTimer);
      }, cursorBlinkMs);
    }
  }

  // Every key press the program has a PC key for is the program's while the screen has focus,
  // Backspace, Tab, F5 and the rest included; the others (modifiers alone, Meta, the paste keys)
  // stay the browser's. Text that arrives without a key press (a paste, an input method) comes
  // through onData and is typed in.
  terminal.attachCustomKeyEventHandler((event) => {
    if (!running || event.type !== 'keydown') return false;
    if (event.isComposing || event.key === 'Dead' || event.key === 'Process') return true;
    const taken = withStrings([event.key, event.code],
      (key, code) => Module._vortanex_web_key(key, code, modifiersOf(event)));
    if (taken) {
      event.preventDefault();
      event.stopPropagation();
    }
    return false;
  });
  terminal.onData((text) => {
    if (running) withStrings([text], (pointer) => Module._vortanex_web_text(pointer));
  });
  terminal.onBell(beep);

  window.addEventListener('beforeunload', (event) => {
    // Ctrl-W and the like are the browser's alone: at least ask before the run is lost.
    if (running) event.preventDefault();
  });

  // What the module calls.
  const page = {
    write(bytes) {
      terminal.write(bytes, showCursor);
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
    // A print job: pages of lines (line feeds between lines, form feeds between pages) on paper
    // 8.5 inches wide and `pageLengthLines` / 6 inches long. The print dialog opens once the
    // module has given control back to the browser, with the job's name as the document's.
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
        run: () => { printJob(); terminal.focus(); },
      });
      setTimeout(printJob, 0);
    },
    runEnded() {
      running = false;
      showCursor();
      showStatus('Vortanex has ended.', { label: 'Start again', run: () => location.reload() });
      statusAction.focus();
    },
  };

  function stopped(what) {
    running = false;
    showStatus(started ? `Vortanex stopped (${what}).` : `Vortanex could not start (${what}).`,
      { label: 'Start again', run: () => location.reload() });
  }

  function startModule() {
    if (location.protocol === 'file:') {
      showStatus('Open this page from a web server (see the README): browsers load its ' +
        'WebAssembly module only from one, not from a file.');
      return;
    }
    window.addEventListener('unhandledrejection', (event) => {
      if (!started) stopped(String(event.reason));
    });
    window.Module = {
      page,
      onRuntimeInitialized() {
        started = true;
        running = true;
        showStatus('');
        terminal.focus();
      },
      onAbort: stopped,
    };
    const script = document.createElement('script');
    script.src = 'vortanex.js';
    script.onerror = () => stopped('vortanex.js is missing');
    document.body.append(script);
  }

  // The screen is measured when it opens, so the font must be there first.
  document.fonts.load(`${fontSize}px "Vortanex Mono"`).catch(() => {}).then(() => {
    terminal.open(screenElement);
    terminal.element.querySelector('.xterm-screen').append(cursorElement);
    terminal.textarea.addEventListener('focus', showCursor);
    terminal.textarea.addEventListener('blur', showCursor);
    startModule();
  });
})();
