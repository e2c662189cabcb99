// The page around the viewer: the canvas's size, the input handed to SDL, the lines under the
// picture, and the service worker. A file of its own, for the page's policy runs no inline script.
const canvas = document.getElementById("canvas");
const status = document.getElementById("status");
status.textContent = "Loading the viewer…"; // here, so that without scripts it is not shown
// A right click removes a root; the browser's menu would cover the picture.
canvas.addEventListener("contextmenu", (event) => event.preventDefault());

// Scaled down, the canvas is shown a multiple of 16 by 9 CSS pixels, so that at a whole device
// scale its edges fall on device pixels and no row or column of the picture is cut to a part of one.
const fit = () => {
  const room = parseFloat(getComputedStyle(canvas).width);
  canvas.style.width = room >= canvas.width ? "" : Math.floor(room / 16) * 16 + "px";
};
const refit = () => { canvas.style.width = ""; fit(); };
addEventListener("resize", refit);
fit();

// The picture's pixel under a point of the page, whatever size the canvas is shown at; null off the
// picture, where browsers still deliver some events to the canvas (a fraction of a pixel beside it
// at device scales above 1, a few pixels for a finger).
const pixel = (event) => {
  const r = canvas.getBoundingClientRect();
  const x = Math.floor((event.clientX - r.left) * canvas.width / r.width);
  const y = Math.floor((event.clientY - r.top) * canvas.height / r.height);
  return x >= 0 && x < canvas.width && y >= 0 && y < canvas.height ? [x, y] : null;
};
// SDL takes a mouse event's position in whole CSS pixels and scales it by the canvas's shown size,
// so a canvas shown smaller than its pixels would miss most of them. The page hands SDL its own
// mouse event, with the canvas laid out at its pixel size for that moment, where a CSS pixel is a
// picture pixel; nothing is painted in between.
const send = (type, button, [x, y]) => {
  const shown = canvas.style.width;
  canvas.style.width = canvas.width + "px";
  const r = canvas.getBoundingClientRect();
  canvas.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: button,
    clientX: Math.ceil(r.left) + x, clientY: Math.ceil(r.top) + y }));
  canvas.style.width = shown;
};
const click = (button, at) => {
  send("mousemove", 0, at);
  send("mousedown", button, at);
  send("mouseup", button, at);
};
// The browser's own mouse events stop here; the page's go on to SDL.
for (const type of ["mousedown", "mouseup", "mousemove"]) {
  addEventListener(type, (event) => { if (event.isTrusted) event.stopPropagation(); }, true);
}
const bits = [1, 4, 2, 8, 16]; // PointerEvent.buttons' bit for each PointerEvent.button
// The pixel of each button that SDL has been told is down: its release goes there too, wherever the
// pointer is then, for SDL ignores a press of a button that it holds for down.
const pressed = new Map();
const mouse = (event) => {
  if (event.button < 0) return; // a move with no button changing
  if (event.buttons & bits[event.button]) {
    const at = pixel(event);
    if (!at) return;
    canvas.setPointerCapture(event.pointerId);
    pressed.set(event.button, at);
    send("mousemove", 0, at);
    send("mousedown", event.button, at);
  } else if (pressed.has(event.button)) {
    send("mouseup", event.button, pressed.get(event.button));
    pressed.delete(event.button);
  }
};
for (const type of ["pointerdown", "pointermove", "pointerup", "pointercancel"]) {
  canvas.addEventListener(type, (event) => { if (event.pointerType !== "touch") mouse(event); });
}

// SDL would turn a touch into a finger and a left click, and has no hold. The page turns touches
// into the mouse's clicks instead, so that the viewer has one kind of input: a tap is a left click
// where it lands, a hold without moving a right click, and more than one finger nothing.
for (const type of ["touchstart", "touchmove", "touchend", "touchcancel"]) {
  canvas.addEventListener(type, (event) => { event.preventDefault(); event.stopImmediatePropagation(); },
                          { passive: false });
}
// Every finger on the page counts, on the canvas or not. A hold is told from a tap by the times of
// the touch's own events, which a busy page takes late but never reorders, not by a timer that may
// fire only after the lift.
const HOLD_MS = 500, SLOP_PX = 10;
const fingers = new Set();
let touch = null; // the one finger of a gesture that may still be a tap or a hold
addEventListener("pointerdown", (event) => {
  if (event.pointerType !== "touch") return;
  fingers.add(event.pointerId);
  const at = fingers.size === 1 && event.target === canvas ? pixel(event) : null;
  touch = at && { id: event.pointerId, x: event.clientX, y: event.clientY, down: event.timeStamp, at: at,
                  moved: null };
});
addEventListener("pointermove", (event) => {
  if (touch && touch.id === event.pointerId && touch.moved === null &&
      Math.hypot(event.clientX - touch.x, event.clientY - touch.y) > SLOP_PX) {
    touch.moved = event.timeStamp;
  }
});
for (const type of ["pointerup", "pointercancel"]) {
  addEventListener(type, (event) => {
    if (event.pointerType !== "touch") return;
    fingers.delete(event.pointerId);
    if (!touch || touch.id !== event.pointerId) return;
    const still = (touch.moved ?? event.timeStamp) - touch.down;
    if (event.type === "pointerup" && still >= HOLD_MS) click(2, touch.at);
    else if (event.type === "pointerup" && touch.moved === null) click(0, touch.at);
    touch = null;
  });
}

// A lost context is given back by the browser only if the page asks for it; the viewer then draws
// its picture anew.
let lost = null;
canvas.addEventListener("webglcontextlost", (event) => {
  event.preventDefault();
  status.textContent = "The graphics were lost (the GPU was reset): waiting for the browser to give them back…";
  lost = setTimeout(() => {
    status.textContent = "The graphics did not come back: reload the page to go on (the roots will be lost).";
  }, 5000);
});
canvas.addEventListener("webglcontextrestored", () => {
  clearTimeout(lost);
  status.textContent = "";
});

// The program's only output is a fatal error's one line: the page shows it too, after a sentence
// for people.
const message = document.getElementById("message");
const show = (line) => {
  if (!message.textContent) {
    document.getElementById("sorry").textContent = document.createElement("canvas").getContext("webgl")
      ? "The viewer stopped because of the error below."
      : "The viewer needs WebGL, which this browser does not give the page: turn on WebGL (hardware acceleration) or use another browser.";
  }
  message.textContent += line + "\n";
};
var Module = {
  canvas: canvas,
  print: (line) => { console.log(line); show(line); },
  printErr: (line) => { console.error(line); show(line); },
  onRuntimeInitialized: () => {
    // The first frame follows at once and shows with this change.
    status.textContent = "";
    // Offline use: the service worker keeps this build's files. Registered once the module has
    // arrived, so that its requests for them do not compete with the first download; offline, its
    // check for a newer build fails and the one installed goes on.
    if ("serviceWorker" in navigator) navigator.serviceWorker.register("sw.js").catch(() => {});
  },
};
