-- Neovim as the client of tarvix-lsp, started as Debian's Neovim 0.7 starts a server: for a .bas
-- buffer, once with the protocol's UTF-16 positions and once with the UTF-8 that a client offers
-- through offsetEncoding. Code actions must be offered on the call and not elsewhere, "Convert
-- to LibreOffice Basic" must make the buffer what `tarvix-statement --rewrite --dialect
-- libreoffice` makes the file, and a call typed in must get its diagnostic.
--
-- Run by run-neovim-test.sh, which gives the paths in TARVIX_LSP, TARVIX_STATEMENT and TARVIX_WORK.

local server = os.getenv("TARVIX_LSP")
local tool = os.getenv("TARVIX_STATEMENT")
local work = os.getenv("TARVIX_WORK")
local WAIT_MS = 15000

local failures = {}

local function check(condition, what)
  if not condition then
    table.insert(failures, what)
    io.stderr:write("FAIL: " .. what .. "\n")
  end
  return condition
end

local function titles(result)
  local found = {}
  for _, answer in pairs(result or {}) do
    for _, action in ipairs(answer.result or {}) do
      table.insert(found, action.title)
    end
  end
  table.sort(found)
  return table.concat(found, ", ")
end

local function code_actions(bufnr, line, character)
  local params = {
    textDocument = { uri = vim.uri_from_bufnr(bufnr) },
    range = { start = { line = line, character = character }, ["end"] = { line = line, character = character } },
    context = { diagnostics = {} },
  }
  return vim.lsp.buf_request_sync(bufnr, "textDocument/codeAction", params, WAIT_MS)
end

-- One run: a buffer of its own, a client started for it, the checks, and the client stopped.
local function run(encoding)
  local name = "Module_" .. encoding:gsub("-", "") .. ".bas"
  local path = work .. "/" .. name
  -- Text before the call on its line, so that the call's place counts differently in UTF-16
  -- and UTF-8.
  local lines = {
    "Sub Main()",
    '    s = "Café 😀": MsgBox "Saved.", vbInformation + vbOKCancel, "Save"',
    "    x = 1",
    "End Sub",
  }
  vim.fn.writefile(lines, path)
  local expected = vim.fn.systemlist({ tool, "--rewrite", path, "--dialect", "libreoffice" })
  check(vim.v.shell_error == 0, encoding .. ": tarvix-statement --rewrite failed")

  vim.cmd("edit " .. vim.fn.fnameescape(path))
  local bufnr = vim.api.nvim_get_current_buf()
  local config = {
    name = "tarvix",
    cmd = { server },
    root_dir = work,
    on_init = function(client, result)
      if result.offsetEncoding then
        client.offset_encoding = result.offsetEncoding
      end
    end,
  }
  if encoding == "utf-8" then
    config.capabilities = vim.tbl_extend("force", vim.lsp.protocol.make_client_capabilities(),
      { offsetEncoding = { "utf-8", "utf-16" } })
  end
  local client_id = vim.lsp.start_client(config)
  if not check(client_id ~= nil, encoding .. ": the client did not start") then
    return
  end
  vim.lsp.buf_attach_client(bufnr, client_id)
  check(vim.wait(WAIT_MS, function()
    local client = vim.lsp.get_client_by_id(client_id)
    return client ~= nil and client.initialized == true
  end, 20), encoding .. ": tarvix-lsp did not answer initialize")
  local client = vim.lsp.get_client_by_id(client_id)
  check(client.offset_encoding == encoding,
    encoding .. ": the client counts in " .. tostring(client.offset_encoding))

  -- On the call: the conversion, but not the answer's handling, since the call shares its line;
  -- on a line without one: nothing.
  local call_column = encoding == "utf-8" and 26 or 21
  check(titles(code_actions(bufnr, 1, call_column)) == "Convert to LibreOffice Basic",
    encoding .. ": the actions on the call are " .. titles(code_actions(bufnr, 1, call_column)))
  check(titles(code_actions(bufnr, 2, 5)) == "",
    encoding .. ": a line without a call has the actions " .. titles(code_actions(bufnr, 2, 5)))

  -- The action chosen as a person chooses it, through vim.ui.select.
  vim.ui.select = function(items, _, on_choice)
    for index, item in ipairs(items) do
      if item[2].title == "Convert to LibreOffice Basic" then
        return on_choice(item, index)
      end
    end
    on_choice(nil, nil)
  end
  vim.api.nvim_win_set_cursor(0, { 2, 24 })
  vim.lsp.buf.code_action()
  local converted = vim.wait(WAIT_MS, function()
    return vim.api.nvim_buf_get_lines(bufnr, 1, 2, false)[1] ~= lines[2]
  end, 20)
  local now = vim.api.nvim_buf_get_lines(bufnr, 0, -1, false)
  check(converted and vim.deep_equal(now, expected),
    encoding .. ": the buffer is\n" .. table.concat(now, "\n") .. "\nwhere tarvix-statement gives\n" ..
      table.concat(expected, "\n"))

  -- A call typed in, sent as an incremental change, is warned of.
  vim.api.nvim_buf_set_lines(bufnr, 3, 3, false, { '    MsgBox "Go on?", vbOKCancel + vbDefaultButton3' })
  local warned = vim.wait(WAIT_MS, function()
    for _, diagnostic in ipairs(vim.diagnostic.get(bufnr)) do
      if diagnostic.code == "default-button" and diagnostic.lnum == 3 and diagnostic.col == 4 then
        return true
      end
    end
    return false
  end, 20)
  check(warned, encoding .. ": no default-button diagnostic on the new call; there are " ..
    vim.inspect(vim.diagnostic.get(bufnr)))
  local offered = titles(code_actions(bufnr, 3, 6))
  check(offered == "Convert to LibreOffice Basic, Handle the answer, Make the first button the default",
    encoding .. ": the actions on the new call are " .. offered)

  vim.lsp.stop_client(client_id)
  check(vim.wait(WAIT_MS, function() return vim.lsp.get_client_by_id(client_id) == nil end, 20),
    encoding .. ": tarvix-lsp did not end on shutdown and exit")
  vim.cmd("bwipeout!")
end

local ok, problem = pcall(function()
  run("utf-16")
  run("utf-8")
end)
check(ok, "the test stopped: " .. tostring(problem))
if #failures > 0 then
  io.stderr:write(#failures .. " check(s) failed\n")
  vim.cmd("cquit 1")
else
  io.stderr:write("Neovim's checks passed\n")
  vim.cmd("qall!")
end
