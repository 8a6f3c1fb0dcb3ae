# What the UI process's web views say about their page (sourced by start_loop.py into a stopped
# UI process whose main thread waits in its main loop).
set pagination off
set $windows = (void*)gtk_window_list_toplevels()
set $count = (unsigned int)g_list_length($windows)
set $i = 0
set $view = 0
while $i < $count
  set $window = (void*)g_list_nth_data($windows, $i)
  set $child = (void*)gtk_bin_get_child($window)
  if $child != 0
    printf "window %d holds %s\n", $i, (char*)g_type_name(*(unsigned long*)*(void**)$child)
    if (int)g_type_check_instance_is_a($child, (unsigned long)webkit_web_view_get_type())
      set $view = $child
      printf "  uri: %s\n", (char*)webkit_web_view_get_uri($child)
      printf "  title: %s\n", (char*)webkit_web_view_get_title($child)
      printf "  loading: %d\n", (int)webkit_web_view_is_loading($child)
      printf "  progress: %f\n", (double)webkit_web_view_get_estimated_load_progress($child)
      printf "  responsive: %d\n", (int)webkit_web_view_get_is_web_process_responsive($child)
      printf "  page id: %lu\n", (unsigned long)webkit_web_view_get_page_id($child)
      printf "  mapped: %d\n", (int)gtk_widget_get_mapped($child)
    end
  end
  set $i = $i + 1
end
