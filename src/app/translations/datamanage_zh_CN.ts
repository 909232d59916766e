<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Checks</name>
    <message>
        <source>Line %1: %2</source>
        <translation>第 %1 行：%2</translation>
    </message>
    <message>
        <source>Save stops here: the record number does not read as a whole number</source>
        <translation>保存会在此停止：序号不是整数</translation>
    </message>
    <message>
        <source>Save stops here: the height does not read as a number</source>
        <translation>保存会在此停止：高度不是有效的数字</translation>
    </message>
    <message>
        <source>Save stops here: the distance does not read as a number</source>
        <translation>保存会在此停止：距离不是有效的数字</translation>
    </message>
    <message>
        <source>A record in the title line: the text has no title line, so this record would become the column titles</source>
        <translation>首行是一条记录：文本没有标题行，这条记录会成为表头</translation>
    </message>
    <message>
        <source>Save stops here: a title is longer than a cell holds</source>
        <translation>保存会在此停止：标题超出一个单元格能容纳的长度</translation>
    </message>
    <message>
        <source>Gives no row: %1 fields, where a record has 3</source>
        <translation>不会写入表格：有 %1 个字段，而一条记录应有 3 个</translation>
    </message>
    <message>
        <source>Holds bytes that are not GB2312 (shown as �)</source>
        <translation>含有不属于 GB2312 的字节（显示为 �）</translation>
    </message>
    <message>
        <source>Record number %1 again: line %2 has it too</source>
        <translation>序号 %1 重复：第 %2 行已有此序号</translation>
    </message>
    <message>
        <source>Changed since the download of %1: it was %2</source>
        <translation>自 %1 的下载以来已改变：原为 %2</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Interrupted: the download so far is kept, nothing is written</source>
        <translation>已中断：已收到的数据已保留，未写入文件</translation>
    </message>
    <message>
        <source>not converted: 1 line needs a look (--strict)</source>
        <translation>未转换：有 1 行需要检查（--strict）</translation>
    </message>
    <message>
        <source>not converted: %1 lines need a look (--strict)</source>
        <translation>未转换：有 %1 行需要检查（--strict）</translation>
    </message>
    <message>
        <source>not converted: %1 is the file of %2 already</source>
        <translation>未转换：%1 已是 %2 的输出文件</translation>
    </message>
    <message>
        <source>not USB</source>
        <translation>非 USB</translation>
    </message>
    <message>
        <source>not USB, %1</source>
        <translation>非 USB，%1</translation>
    </message>
    <message>
        <source>, serial number %1</source>
        <translation>，序列号 %1</translation>
    </message>
    <message>
        <source>The system&apos;s list of serial ports could not be read</source>
        <translation>无法读取系统的串口列表</translation>
    </message>
    <message>
        <source> — Read takes this one</source>
        <translation> — “读取记录”将使用此端口</translation>
    </message>
    <message>
        <source> — the instrument&apos;s ids</source>
        <translation> — 仪器的 ID</translation>
    </message>
    <message>
        <source>No serial port is listed</source>
        <translation>系统未列出任何串口</translation>
    </message>
    <message>
        <source>1 byte</source>
        <translation>1 字节</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 字节</translation>
    </message>
    <message>
        <source>1 line</source>
        <translation>1 行</translation>
    </message>
    <message>
        <source>%1 lines</source>
        <translation>%1 行</translation>
    </message>
    <message>
        <source>%1/s</source>
        <translation>%1/秒</translation>
    </message>
    <message>
        <source>%1, %2, %3, %4 left</source>
        <translation>%1，%2，%3，剩余 %4</translation>
    </message>
    <message>
        <source>%1, %2, %3, %4</source>
        <translation>%1，%2，%3，已用 %4</translation>
    </message>
</context>
<context>
    <name>Open</name>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>it is not a text file</source>
        <translation>它不是文本文件</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>文本文件 (*.txt)</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>无法读取 %1：%2</translation>
    </message>
    <message>
        <source>%1 is not opened: it is larger than %2 MB</source>
        <translation>未打开 %1：文件大于 %2 MB</translation>
    </message>
    <message>
        <source>%1 is not opened: %2</source>
        <translation>未打开 %1：%2</translation>
    </message>
</context>
<context>
    <name>Port</name>
    <message>
        <source>unplug it and plug it in again</source>
        <translation>请拔下仪器后重新插上</translation>
    </message>
    <message>
        <source>join the group %1, then log in again</source>
        <translation>请加入用户组 %1 后重新登录</translation>
    </message>
    <message>
        <source>ask the administrator for access</source>
        <translation>请向系统管理员申请访问权限</translation>
    </message>
    <message>
        <source>The datamanage udev rule gives the user at the seat access to the instrument when it is plugged in.</source>
        <translation>datamanage 的 udev 规则会在仪器插入时把访问权限交给当前坐在电脑前登录的用户。</translation>
    </message>
    <message>
        <source>Members of the group %1 may open %2: sudo usermod -aG %1 $USER, then log out and in again.</source>
        <translation>用户组 %1 的成员可以打开 %2：执行 sudo usermod -aG %1 $USER，然后注销并重新登录。</translation>
    </message>
    <message>
        <source>Ask the administrator for read and write access to %1.</source>
        <translation>请向系统管理员申请 %1 的读写权限。</translation>
    </message>
    <message>
        <source>Instrument not found — is it plugged in and switched on?</source>
        <translation>未找到仪器：请确认仪器已插好并已开机</translation>
    </message>
    <message>
        <source>The instrument is on %1, but you may not open it — %2</source>
        <translation>仪器位于 %1，但您无权打开它：%2</translation>
    </message>
    <message>
        <source>%1 is in use by another program — close it and press Read again</source>
        <translation>%1 正被其他程序占用：请关闭该程序后再按“读取记录”</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>无法打开 %1：%2</translation>
    </message>
    <message>
        <source>Waiting for the instrument on %1…</source>
        <translation>正在 %1 上等待仪器应答……</translation>
    </message>
    <message>
        <source>USB device on %1: %2</source>
        <translation>%1 上的 USB 设备：%2</translation>
    </message>
    <message>
        <source>(%1 instruments found: %2; reading the one plugged in last)</source>
        <translation>（找到 %1 台仪器：%2，正在读取最后插入的一台）</translation>
    </message>
    <message>
        <source>(%1 instruments found: %2; reading the first)</source>
        <translation>（找到 %1 台仪器：%2，正在读取第一台）</translation>
    </message>
    <message>
        <source>Instrument connected on %1 — press Read</source>
        <translation>仪器已连接到 %1：请按“读取记录”</translation>
    </message>
    <message>
        <source>Instrument connected on %1 (%2) — press Read</source>
        <translation>仪器已连接到 %1（%2）：请按“读取记录”</translation>
    </message>
    <message>
        <source>(%1 instruments found: %2; Read takes %3)</source>
        <translation>（找到 %1 台仪器：%2，“读取记录”将使用 %3）</translation>
    </message>
    <message>
        <source>Instrument unplugged</source>
        <translation>仪器已拔出</translation>
    </message>
    <message>
        <source>Instrument unplugged (still connected: %1; Read takes %2)</source>
        <translation>仪器已拔出（仍在连接：%1，“读取记录”将使用 %2）</translation>
    </message>
</context>
<context>
    <name>Receipt</name>
    <message>
        <source>Cut off: the connection was lost before the download ended</source>
        <translation>已中断：下载结束前连接已断开</translation>
    </message>
    <message>
        <source>Records: %1</source>
        <translation>记录：%1 条</translation>
    </message>
    <message>
        <source>First number %1, last %2</source>
        <translation>首个序号 %1，末个序号 %2</translation>
    </message>
    <message>
        <source>Missing numbers: %1</source>
        <translation>缺少的序号：%1</translation>
    </message>
    <message>
        <source>Repeated numbers: %1</source>
        <translation>重复的序号：%1</translation>
    </message>
    <message>
        <source>Lines that stop Save: %1</source>
        <translation>会使保存停止的行：%1</translation>
    </message>
    <message>
        <source>Lines that give no row: %1</source>
        <translation>不会写入表格的行：%1</translation>
    </message>
    <message>
        <source>SHA-256 of the kept bytes: %1</source>
        <translation>所保存原始数据的 SHA-256：%1</translation>
    </message>
    <message>
        <source>Saved as %1</source>
        <translation>已保存为 %1</translation>
    </message>
</context>
<context>
    <name>Save</name>
    <message>
        <source>Save</source>
        <translation>保存失败</translation>
    </message>
    <message>
        <source>The title &quot;%1&quot; has %2 characters; a cell holds at most %3.</source>
        <translation>标题“%1”有 %2 个字符，而一个单元格最多只能容纳 %3 个字符。</translation>
    </message>
    <message>
        <source>Line %1: the record number &quot;%2&quot; does not read as a whole number.</source>
        <translation>第 %1 行：序号“%2”不是整数。</translation>
    </message>
    <message>
        <source>Line %1: the height &quot;%2&quot; does not read as a number.</source>
        <translation>第 %1 行：高度“%2”不是有效的数字。</translation>
    </message>
    <message>
        <source>Line %1: the distance &quot;%2&quot; does not read as a number.</source>
        <translation>第 %1 行：距离“%2”不是有效的数字。</translation>
    </message>
    <message>
        <source>Line %1 is a record, but a worksheet has only %2 rows.</source>
        <translation>第 %1 行是一条记录，但工作表最多只有 %2 行。</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>无法写入 %1：%2</translation>
    </message>
    <message>
        <source>There is nothing to save: the text is empty.</source>
        <translation>没有可保存的内容：文本为空。</translation>
    </message>
    <message>
        <source>Download still running</source>
        <translation>仍在接收数据</translation>
    </message>
    <message>
        <source>The instrument is still sending: %1 lines have arrived so far. A file saved now lacks the lines still to come.</source>
        <translation>仪器仍在发送数据，目前已收到 %1 行。现在保存的文件将缺少之后收到的行。</translation>
    </message>
    <message>
        <source>Save what has arrived</source>
        <translation>保存已收到的部分</translation>
    </message>
    <message>
        <source>Excel 97–2003 workbook (*.xls)</source>
        <translation>表格文件 (*.xls)</translation>
    </message>
    <message>
        <source>Excel workbook (*.xlsx)</source>
        <translation>Excel 工作簿 (*.xlsx)</translation>
    </message>
    <message>
        <source>CSV, comma-separated (*.csv)</source>
        <translation>CSV 逗号分隔文件 (*.csv)</translation>
    </message>
    <message>
        <source>All files (%1)</source>
        <translation>所有文件 (%1)</translation>
    </message>
    <message>
        <source>The instrument&apos;s answer has not begun yet. A file saved now lacks all of its lines.</source>
        <translation>仪器尚未开始应答。现在保存的文件将缺少应答的全部行。</translation>
    </message>
    <message>
        <source>The instrument is still sending: 1 line has arrived so far. A file saved now lacks the lines still to come.</source>
        <translation>仪器仍在发送数据，目前已收到 1 行。现在保存的文件将缺少之后收到的行。</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Excel 97–2003 workbook (.xls)</source>
        <translation>表格文件 (.xls)</translation>
    </message>
    <message>
        <source>Excel workbook (.xlsx)</source>
        <translation>Excel 工作簿 (.xlsx)</translation>
    </message>
    <message>
        <source>CSV, comma-separated (.csv)</source>
        <translation>CSV 逗号分隔文件 (.csv)</translation>
    </message>
    <message>
        <source>For example: %1</source>
        <translation>例如：%1</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存文件</translation>
    </message>
    <message>
        <source>Choose…</source>
        <translation>选择……</translation>
    </message>
    <message>
        <source>Save folder</source>
        <translation>保存文件夹</translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation>文件夹：</translation>
    </message>
    <message>
        <source>Format:</source>
        <translation>格式：</translation>
    </message>
    <message>
        <source>Name the files by a template:</source>
        <translation>按模板命名文件：</translation>
    </message>
    <message>
        <source>{date}, {time}: the download&apos;s; {serial}: the instrument&apos;s serial number; {first}, {last}: the first and last record number; {count}: the records</source>
        <translation>{date}、{time}：下载的日期和时间；{serial}：仪器的序列号；{first}、{last}：首个和末个序号；{count}：记录条数</translation>
    </message>
    <message>
        <source>Save by itself when a download ends</source>
        <translation>下载结束后自动保存</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>读取记录</translation>
    </message>
    <message>
        <source>Read as soon as an instrument is plugged in</source>
        <translation>仪器一插上就读取记录</translation>
    </message>
    <message>
        <source>Instruments that have answered (USB serial numbers):</source>
        <translation>曾应答过的仪器（USB 序列号）：</translation>
    </message>
    <message>
        <source>Forget them</source>
        <translation>全部忘记</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>设置</translation>
    </message>
</context>
<context>
    <name>Status</name>
    <message>
        <source>Copied 1 line</source>
        <translation>已拷贝 1 行到剪贴板</translation>
    </message>
    <message>
        <source>Copied %1 lines</source>
        <translation>已拷贝 %1 行到剪贴板</translation>
    </message>
    <message>
        <source>Not saved: %1</source>
        <translation>保存失败：%1</translation>
    </message>
    <message>
        <source>not saved at the end: %1 — the download is kept as %2</source>
        <translation>下载结束时未能保存：%1——下载已保留为 %2</translation>
    </message>
    <message>
        <source>every name is taken in %1</source>
        <translation>%1 中的文件名均已被占用</translation>
    </message>
    <message>
        <source>No answer from the instrument — is it switched on and in its transfer menu?</source>
        <translation>仪器无应答：请确认仪器已开机并已进入数据传输菜单</translation>
    </message>
    <message>
        <source>Receiving… 1 line</source>
        <translation>正在接收数据，已收到 1 行</translation>
    </message>
    <message>
        <source>Receiving… %1 lines</source>
        <translation>正在接收数据，已收到 %1 行</translation>
    </message>
    <message>
        <source>1 line received</source>
        <translation>接收完成：共 1 行</translation>
    </message>
    <message>
        <source>%1 lines received</source>
        <translation>接收完成：共 %1 行</translation>
    </message>
    <message>
        <source>Connection lost after 1 line</source>
        <translation>连接已中断（已接收 1 行）</translation>
    </message>
    <message>
        <source>Connection lost after %1 lines</source>
        <translation>连接已中断（已接收 %1 行）</translation>
    </message>
    <message>
        <source>Waiting for the earlier answer to end…</source>
        <translation>正在等待上一次应答结束……</translation>
    </message>
    <message>
        <source>Saved %1 while the download was still running — later lines are missing</source>
        <translation>已保存 %1，但当时仍在接收数据——之后收到的行不在其中</translation>
    </message>
    <message>
        <source>Download not kept: %1 cannot be written</source>
        <translation>下载未保留：无法写入 %1</translation>
    </message>
    <message>
        <source>Opened %1</source>
        <translation>已打开 %1</translation>
    </message>
    <message>
        <source>Opening %1… %2 %</source>
        <translation>正在打开 %1… %2%</translation>
    </message>
    <message>
        <source>Cleared — the download goes on with its next line</source>
        <translation>已清空，下载继续，从下一行开始</translation>
    </message>
    <message>
        <source>Receiving… 1 line since Clear — no title line</source>
        <translation>正在接收数据，清空后已收到 1 行——无标题行</translation>
    </message>
    <message>
        <source>Receiving… %1 lines since Clear — no title line</source>
        <translation>正在接收数据，清空后已收到 %1 行——无标题行</translation>
    </message>
    <message>
        <source>1 line received since Clear — no title line</source>
        <translation>接收完成：清空后共 1 行——无标题行</translation>
    </message>
    <message>
        <source>%1 lines received since Clear — no title line</source>
        <translation>接收完成：清空后共 %1 行——无标题行</translation>
    </message>
    <message>
        <source>%1 — %2</source>
        <translation>%1——%2</translation>
    </message>
    <message>
        <source> — %1 to check (F8)</source>
        <translation>——%1 行待检查（F8）</translation>
    </message>
    <message>
        <source>Saved 1 record to %1</source>
        <translation>已将 1 条记录保存到 %1</translation>
    </message>
    <message>
        <source>Saved %1 records to %2</source>
        <translation>已将 %1 条记录保存到 %2</translation>
    </message>
    <message>
        <source> — 1 line gave no row</source>
        <translation>——1 行未写入表格</translation>
    </message>
    <message>
        <source> — %1 lines gave no row</source>
        <translation>——%1 行未写入表格</translation>
    </message>
    <message>
        <source> — nothing new since %1</source>
        <translation>——自 %1 以来没有新记录</translation>
    </message>
    <message>
        <source> — %1 new since %2</source>
        <translation>——自 %2 以来新增 %1 条</translation>
    </message>
    <message>
        <source> — %1 changed since %2</source>
        <translation>——自 %2 以来有 %1 条改变</translation>
    </message>
    <message>
        <source> — %1 new, %2 changed since %3</source>
        <translation>——自 %3 以来新增 %1 条，改变 %2 条</translation>
    </message>
</context>
<context>
    <name>Window</name>
    <message>
        <source>Read</source>
        <translation>读取记录</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>拷贝记录</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存文件</translation>
    </message>
    <message>
        <source>The window could not be created. Data Manage ends.</source>
        <translation>无法创建窗口，数据管理将退出。</translation>
    </message>
</context>
</TS>
