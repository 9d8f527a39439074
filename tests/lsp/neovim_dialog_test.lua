-- Neovim as the client of tarvix-lsp with the real builder: "Edit MsgBox…" on a call changes
-- that call alone once Copy is clicked, "Insert MsgBox…" on a line without one inserts the
-- statement after it, and a call edited in the buffer while the builder is open is left as the
-- user made it, with a message.
--
-- Run by run-neovim-dialog-test.sh, which gives the server in TARVIX_LSP, a display and a bus.

local server = os.getenv("TARVIX_LSP")
local work = os.getenv("TARVIX_WORK")
local WAIT_MS = 30000
-- The builder's form and controls in pixels (15 twips each), as dialogs/TarvixForm.cpp lays
-- them out: the title's box and the Copy button, each at its centre; and the OK button of the
-- confirmation that Copy shows, as dialogs/CopyForm.cpp lays it out.
local TITLE_BOX = { 260, 114 }
local COPY_BUTTON = { 54, 264 }
local CONFIRMATION_OK = { 88, 74 }

local failures = {}
local function check(condition, what)
  if not condition then
    table.insert(failures, what)
    io.stderr:write("FAIL: " .. what .. "\n")
  end
  return condition
end

local function xdotool(...)
  return vim.fn.system(vim.list_extend({ "xdotool" }, { ... }))
end

local function window(name)
  local found = vim.split(vim.trim(xdotool("search", "--onlyvisible", "--name", "^" .. name .. "$")), "\n")
  return found[1] ~= "" and found[1] or nil
end

-- Clicks at a place of the window, as a person does, with the pointer. xdotool's --sync waits
-- until the pointer has left where it was, for 15 s when it is there already, as it is when the
-- same button is clicked again.
local function click(id, place)
  local geometry = xdotool("getwindowgeometry", "--shell", id)
  local x = tonumber(geometry:match("X=(%d+)")) + place[1]
  local y = tonumber(geometry:match("Y=(%d+)")) + place[2]
  local pointer = xdotool("getmouselocation", "--shell")
  if tonumber(pointer:match("X=(%d+)")) == x and tonumber(pointer:match("Y=(%d+)")) == y then
    xdotool("click", "1")
  else
    xdotool("mousemove", "--sync", tostring(x), tostring(y), "click", "1")
  end
end

local function builder()
  local id
  vim.wait(WAIT_MS, function()
    id = window("Tarvix")
    return id ~= nil
  end, 100)
  return id
end

-- The confirmation that Copy shows is closed with its OK, as the user closes it. A key sent to
-- it would not do: without a window manager it never has the focus, and stayed open.
local function confirm()
  local id
  if not check(vim.wait(WAIT_MS, function()
    id = window("Copy")
    return id ~= nil
  end, 100), "Copy showed no confirmation") then
    return
  end
  click(id, CONFIRMATION_OK)
  check(vim.wait(WAIT_MS, function() return window("Copy") == nil end, 100),
    "the confirmation did not close on its OK")
end

local messages = {}
vim.lsp.handlers["window/showMessage"] = function(_, result)
  table.insert(messages, result.message)
end

local function choose(title)
  vim.ui.select = function(items, _, on_choice)
    for index, item in ipairs(items) do
      if item[2].title == title then
        return on_choice(item, index)
      end
    end
    check(false, "no action " .. title)
    on_choice(nil, nil)
  end
  vim.lsp.buf.code_action()
end

local lines = {
  "Sub Main()",
  '    x = 1: MsgBox "Saved.", vbInformation, "Save"',
  "    y = 2",
  "End Sub",
}
local path = work .. "/Module1.bas"
vim.fn.writefile(lines, path)
vim.cmd("edit " .. vim.fn.fnameescape(path))
local bufnr = vim.api.nvim_get_current_buf()
local client_id = vim.lsp.start_client({ name = "tarvix", cmd = { server }, root_dir = work })
vim.lsp.buf_attach_client(bufnr, client_id)
check(vim.wait(WAIT_MS, function()
  local client = vim.lsp.get_client_by_id(client_id)
  return client ~= nil and client.initialized == true
end, 20), "tarvix-lsp did not answer initialize")

local function buffer() return vim.api.nvim_buf_get_lines(bufnr, 0, -1, false) end

local ok, problem = pcall(function()
  -- Edit: the title changed in the builder comes back as that call alone.
  vim.api.nvim_win_set_cursor(0, { 2, 14 })
  choose("Edit MsgBox\u{2026}")
  local id = builder()
  if not check(id ~= nil, "the builder did not open for Edit MsgBox…") then
    return
  end
  vim.wait(500)
  click(id, TITLE_BOX)
  xdotool("key", "--delay", "20", "ctrl+a")
  xdotool("type", "--delay", "20", "Edited")
  click(id, COPY_BUTTON)
  -- The builder writes its calls in its own spacing.
  local edited = '    x = 1: MsgBox "Saved." , vbInformation , "Edited"'
  check(vim.wait(WAIT_MS, function() return buffer()[2] == edited end, 50),
    "after Edit MsgBox… the buffer is\n" .. table.concat(buffer(), "\n"))
  check(vim.deep_equal({ buffer()[1], buffer()[3], buffer()[4] }, { lines[1], lines[3], lines[4] }),
    "Edit MsgBox… changed more than the call:\n" .. table.concat(buffer(), "\n"))
  confirm()

  -- Insert: on a line without a call, the statement goes on a new line after it, indented.
  vim.api.nvim_win_set_cursor(0, { 3, 5 })
  choose("Insert MsgBox\u{2026}")
  id = builder()
  vim.wait(500)
  click(id, COPY_BUTTON)
  check(vim.wait(WAIT_MS, function() return #buffer() == 5 end, 50),
    "Insert MsgBox… left the buffer\n" .. table.concat(buffer(), "\n"))
  check(buffer()[3] == lines[3] and (buffer()[4] or ""):match("^    MsgBox ") ~= nil,
    "Insert MsgBox… put the statement elsewhere:\n" .. table.concat(buffer(), "\n"))
  confirm()

  -- A call changed while the builder is open is not overwritten, and the user is told.
  vim.api.nvim_win_set_cursor(0, { 2, 14 })
  choose("Edit MsgBox\u{2026}")
  id = builder()
  vim.wait(500)
  local typed = '    x = 1: MsgBox "Typed meanwhile."'
  vim.api.nvim_buf_set_lines(bufnr, 1, 2, false, { typed })
  vim.wait(200)
  click(id, COPY_BUTTON)
  check(vim.wait(WAIT_MS, function()
    for _, message in ipairs(messages) do
      if message:find("clipboard", 1, true) then
        return true
      end
    end
    return false
  end, 50), "no message that the statement is on the clipboard; messages: " .. vim.inspect(messages))
  check(buffer()[2] == typed, "the call typed meanwhile became " .. tostring(buffer()[2]))
  confirm()
end)
check(ok, "the test stopped: " .. tostring(problem))
vim.lsp.stop_client(client_id)
if #failures > 0 then
  io.stderr:write(#failures .. " check(s) failed\n")
  vim.cmd("cquit 1")
else
  io.stderr:write("Neovim's checks with the builder passed\n")
  vim.cmd("qall!")
end
