-- SPDX-License-Identifier: MIT
-- Neovim's own LSP client on a driver file: the server started by the
-- setup of docs/lsp.md (Neovim's init.lua), the diagnostics it publishes, a hover with the cursor on a word
-- literal after non-ASCII text, and each code action applied and the file
-- written. What it saw is written as JSON to $CTLWORD_NVIM_OUT; Neovim quits.
local out = {}
local function finish()
  local f = io.open(os.getenv("CTLWORD_NVIM_OUT"), "w")
  f:write(vim.fn.json_encode(out))
  f:close()
  vim.cmd("qa!")
end
local ok, err = pcall(function()
  vim.cmd("edit " .. vim.fn.fnameescape(os.getenv("CTLWORD_DRIVER")))
  local buf = vim.api.nvim_get_current_buf()
  vim.wait(10000, function() return next(vim.lsp.buf_get_clients(buf)) ~= nil end, 20)
  local client = next(vim.lsp.buf_get_clients(buf))
  if client == nil then
    error("no language server attached to the buffer (filetype " .. vim.bo.filetype .. ")")
  end
  vim.wait(10000, function() return #vim.diagnostic.get(buf) > 0 end, 20)
  out.diagnostics = {}
  for _, d in ipairs(vim.diagnostic.get(buf)) do
    table.insert(out.diagnostics, { line = d.lnum, col = d.col, severity = d.severity, message = d.message })
  end
  local function at(pattern)
    -- The cursor on the first character of pattern's first match.
    for lnum, line in ipairs(vim.api.nvim_buf_get_lines(buf, 0, -1, false)) do
      local col = line:find(pattern, 1, true)
      if col then
        vim.api.nvim_win_set_cursor(0, { lnum, col - 1 })
        return vim.lsp.util.make_position_params()
      end
    end
    error("no " .. pattern)
  end
  local params = at(os.getenv("CTLWORD_HOVER_AT"))
  out.hover_position = params.position
  local answers = vim.lsp.buf_request_sync(buf, "textDocument/hover", params, 10000)
  out.hover = answers[client].result.contents.value
  for _, target in ipairs(vim.split(os.getenv("CTLWORD_ACTIONS_AT"), "\n")) do
    local p = at(target)
    p.range = { start = p.position, ["end"] = p.position }
    p.context = { diagnostics = {} }
    local actions = vim.lsp.buf_request_sync(buf, "textDocument/codeAction", p, 10000)[client].result
    out.actions = out.actions or {}
    table.insert(out.actions, actions[1].title)
    vim.lsp.util.apply_workspace_edit(actions[1].edit, "utf-16")
  end
  vim.cmd("write")
  vim.lsp.stop_client(client)
end)
if not ok then
  out.error = tostring(err)
end
finish()
